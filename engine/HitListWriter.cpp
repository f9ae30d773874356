#include "engine/HitListWriter.h"

#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/Types.h"

namespace qvsearch {

namespace {
const QString kInsertHits = QStringLiteral("INSERT INTO ELN_hit_lists(") +
                            QStringLiteral("session_key, collection_key, section_key) ");
const QString kInsertScratch =
    QStringLiteral("INSERT INTO ELN_hit_lists_2(session_key, collection_key, section_key)");
const QString kScratchRows =
    QStringLiteral(" SELECT session_key, collection_key, section_key FROM ELN_hit_lists_2");
const QString kScratchSectionColumns =
    QStringLiteral(" SELECT session_key, ELN_hit_lists_2.collection_key, ELN_sections.primary_key");
const QString kScratchSectionJoin =
    QStringLiteral(" WHERE ELN_hit_lists_2.collection_key = ELN_sections.collection_key");
// The sections of the collections in the scratch table.
const QString kScratchSections = kScratchSectionColumns +
                                 QStringLiteral(" FROM ELN_hit_lists_2, ELN_sections") +
                                 kScratchSectionJoin;
const QString kScratchCollections =
    QStringLiteral(" SELECT session_key, ELN_hit_lists_2.collection_key, NULL") +
    QStringLiteral(" FROM ELN_hit_lists_2");
}  // namespace

HitListWriter::HitListWriter(const SearchContext& context)
    : mContext(context), mSession(QString::number(context.sessionKey)) {}

void HitListWriter::Write(const QString& statement, IQVCommand& command, QString& status) const {
    status = mContext.sectionSearch ? QStringLiteral("creating section record set")
                                    : QStringLiteral("creating collection record set");
    const std::shared_ptr<IQVConnection> connection = mContext.database.Connection();
    if (!connection) throw Error::MissingObject(QStringLiteral("IQVDatabase.Connection"));
    try {
        const auto write = [&]() {
            ClearScratch();
            ConvertLevel();
            Join(statement, command);
            ClearScratch();
        };
        // A replacing search deletes the previous hits unread.
        if (mContext.joinType == kJoinTypeReplace) {
            connection->ReplaceHitList(mContext.sessionKey, write);
        } else {
            connection->WriteHitList(mContext.sessionKey, write);
        }
    } catch (...) {
        // The rollback restored the scratch table as the search found it; empty it all the same
        // so that no later search of this connection reads stale rows. A failure here must not
        // hide the error being reported.
        try {
            ClearScratch();
        } catch (...) {
        }
        throw;
    }
}

void HitListWriter::ConvertLevel() const {
    IQVDatabase& database = mContext.database;
    const JoinTypeEnum joinType = mContext.joinType;
    // Replace clears the previous hits; refining and excluding by collection group them by
    // collection, which serves either level.
    const bool needsLevel = joinType != kJoinTypeReplace &&
                            joinType != kJoinTypeRefineByCollection &&
                            joinType != kJoinTypeExcludeByCollection;
    if (needsLevel) {
        if (OtherLevelRows() > 0) {
            CopyPrevious(true);
            ClearSession();
            if (mContext.sectionSearch) {
                database.Execute(kInsertHits + VisibleScratchSections());
                ClearScratch();
            } else {
                // Section hits become one hit per collection.
                database.Execute(kInsertHits + kScratchCollections);
            }
        }
    }
    if (!mContext.sectionSearch) ClearScratch();
}

int64_t HitListWriter::OtherLevelRows() const {
    IQVDatabase& database = mContext.database;
    const QString otherLevel =
        mContext.sectionSearch
            ? database.IsNullTest(QStringLiteral("section_key"))
            : QStringLiteral("NOT ") + database.IsNullTest(QStringLiteral("section_key"));
    return database
        .QueryValue(QStringLiteral("SELECT COUNT(*) FROM ELN_hit_lists WHERE ") + otherLevel +
                    QStringLiteral(" AND session_key = ") + mSession)
        .toLongLong();
}

QString HitListWriter::VisibleScratchSections() const {
    IQVDatabase& database = mContext.database;
    return kScratchSectionColumns + QStringLiteral(" FROM ELN_hit_lists_2, ELN_sections, ") +
           mContext.accessViewName + QLatin1Char(' ') + database.TableAlias(QStringLiteral("v1")) +
           kScratchSectionJoin + QStringLiteral(" AND ") +
           database.IsNullTest(QStringLiteral("ELN_sections.version_deleted")) +
           QStringLiteral(" AND ELN_hit_lists_2.collection_key = v1.collection_key") +
           QStringLiteral(" AND v1.grantee_key = ") + QString::number(mContext.userKey);
}

void HitListWriter::Join(const QString& statement, IQVCommand& command) const {
    switch (mContext.joinType) {
        case kJoinTypeReplace:
            ClearSession();
            RunFinal(kInsertHits + statement, command);
            Inserted(mContext.sectionSearch);
            return;
        case kJoinTypeRefineByCollection:
        case kJoinTypeRefineBySection:
            Refine(statement, command);
            return;
        case kJoinTypeExcludeByCollection:
        case kJoinTypeExcludeBySection:
            RunFinal(SetAsideAndExclude(statement), command);
            Inserted(mContext.sectionSearch);
            return;
        case kJoinTypeAdd:
            RunFinal(AddStatement(statement), command);
            return;
        case kJoinTypeRemove:
            RunFinal(SetAsideAndRemove(statement), command);
            // The previous sections that stay were found by an earlier search.
            if (!mContext.sectionSearch) Inserted(false);
            return;
        default:
            throw Error(Error::kObjectError, QStringLiteral("AppendQueryResults"),
                        QStringLiteral("join type not supported"));
    }
}

void HitListWriter::Refine(const QString& s, IQVCommand& command) const {
    const bool setOperators = mContext.setOperators;
    const bool bySection = mContext.sectionSearch && mContext.joinType == kJoinTypeRefineBySection;
    if (mContext.sectionSearch && !bySection) {
        // Sections of the previous collections: every previous collection is needed to find
        // them, so all of them are set aside.
        CopyPrevious(true);
        ClearSession();
        const QString liveSections =
            kScratchSections + QStringLiteral(" AND ") +
            mContext.database.IsNullTest(QStringLiteral("ELN_sections.version_deleted"));
        RunFinal(
            setOperators
                ? kInsertHits + liveSections + QStringLiteral(" INTERSECT (") + s + QLatin1Char(')')
                : kInsertHits + liveSections +
                      QStringLiteral(" AND ELN_sections.primary_key IN (") + s + QLatin1Char(')'),
            command);
        Inserted(true);
        return;
    }
    // A collection search whose previous hits are all collections (a section refine converted
    // them already) keeps them in place: the rows the search does not find again are deleted,
    // which leaves what the intersection gives and reads each previous hit once. The keys are
    // tested with IS NOT TRUE so that a key the statement gives as NULL matches nothing, as in
    // the intersection.
    if (!mContext.sectionSearch &&
        (mContext.joinType == kJoinTypeRefineBySection || OtherLevelRows() == 0)) {
        const QString found =
            setOperators
                ? QStringLiteral("WITH found(hit_session, hit_collection, hit_section) AS (") + s +
                      QStringLiteral(") SELECT hit_collection FROM found")
                : s;
        RunFinal(QStringLiteral("DELETE FROM ELN_hit_lists WHERE session_key = ") + mSession +
                     QStringLiteral(" AND (collection_key IN (") + found +
                     QStringLiteral(")) IS NOT TRUE"),
                 command);
        return;
    }
    // Otherwise only the previous hits that the search finds again are set aside, and the session's
    // rows are then replaced by them: a refine usually keeps few of many previous hits, and copying
    // all of them to the scratch table first cost as much as the search. The rows are those the
    // intersection with a full copy gave: one per collection (set operators, or grouped) for a
    // collection refine, the previous section rows for a section refine.
    const QString previous = QStringLiteral(" SELECT session_key, collection_key, ") +
                             (bySection ? QStringLiteral("section_key") : QStringLiteral("NULL")) +
                             QStringLiteral(" FROM ELN_hit_lists WHERE session_key = ") + mSession;
    QString keep = kInsertScratch + previous;
    if (setOperators) {
        keep += QStringLiteral(" INTERSECT (") + s + QLatin1Char(')');
    } else if (bySection) {
        keep += QStringLiteral(" AND section_key IN (") + s + QLatin1Char(')');
    } else {
        keep += QStringLiteral(" AND collection_key IN (") + s +
                QStringLiteral(") GROUP BY session_key, collection_key");
    }
    RunFinal(keep, command);
    ClearSession();
    mContext.database.Execute(kInsertHits + kScratchRows);
    Inserted(bySection);
}

QString HitListWriter::SetAsideAndExclude(const QString& s) const {
    const bool setOperators = mContext.setOperators;
    // Kind 2 carries the exclusion in the statement's NOT IN conditions.
    if (mContext.sectionSearch && mContext.joinType == kJoinTypeExcludeBySection) {
        CopyPrevious(false);
        ClearSession();
        return setOperators ? kInsertHits + QLatin1Char('(') + s + QLatin1Char(')') +
                                  QStringLiteral(
                                      " MINUS SELECT session_key, collection_key, "
                                      "section_key FROM ELN_hit_lists_2")
                            : kInsertHits + QLatin1Char('(') + s + QLatin1Char(')');
    }
    CopyPrevious(true);
    ClearSession();
    if (!setOperators) return kInsertHits + QLatin1Char('(') + s + QLatin1Char(')');
    return kInsertHits + QLatin1Char('(') + s + QStringLiteral(") MINUS") +
           (mContext.sectionSearch ? kScratchSections : kScratchCollections);
}

QString HitListWriter::AddStatement(const QString& s) const {
    // Kind 2 keeps hits already in the list out through the statement's NOT IN.
    return mContext.setOperators ? kInsertHits + QLatin1Char('(') + s + QLatin1Char(')') +
                                       QStringLiteral(
                                           " MINUS SELECT session_key, collection_key, "
                                           "section_key FROM ELN_hit_lists")
                                 : kInsertHits + QLatin1Char('(') + s + QLatin1Char(')');
}

QString HitListWriter::SetAsideAndRemove(const QString& s) const {
    CopyPrevious(false);
    ClearSession();
    if (mContext.setOperators) {
        return kInsertHits + kScratchRows + QStringLiteral(" MINUS (") + s + QLatin1Char(')');
    }
    return kInsertHits + kScratchRows +
           (mContext.sectionSearch
                ? QStringLiteral(" WHERE ELN_hit_lists_2.section_key NOT IN (")
                : QStringLiteral(" WHERE ELN_hit_lists_2.collection_key NOT IN (")) +
           s + QLatin1Char(')');
}

void HitListWriter::CopyPrevious(bool grouped) const {
    IQVDatabase& database = mContext.database;
    const QString marker = database.ParameterMarker(QStringLiteral(":sesKey"));
    QString copy = kInsertScratch;
    if (grouped) {
        copy += QStringLiteral(" SELECT session_key, collection_key, NULL FROM ELN_hit_lists") +
                QStringLiteral(" WHERE session_key = ") + marker +
                QStringLiteral(" GROUP BY session_key, collection_key");
    } else {
        copy +=
            (mContext.sectionSearch
                 ? QStringLiteral(
                       " SELECT session_key, collection_key, section_key FROM ELN_hit_lists")
                 : QStringLiteral(" SELECT session_key, collection_key, NULL FROM ELN_hit_lists")) +
            QStringLiteral(" WHERE session_key = ") + marker;
    }
    database.Execute(copy, {{QStringLiteral(":sesKey"), QVariant(mContext.sessionKey)}});
}

void HitListWriter::ClearSession() const {
    IQVDatabase& database = mContext.database;
    database.Execute(QStringLiteral("DELETE FROM ELN_hit_lists WHERE session_key = ") +
                         database.ParameterMarker(QStringLiteral(":sKey")),
                     {{QStringLiteral(":sKey"), QVariant(mContext.sessionKey)}});
}

void HitListWriter::Inserted(bool sections) const {
    if (const std::shared_ptr<IQVConnection> connection = mContext.database.Connection()) {
        connection->HitListInserted(mContext.sessionKey, sections);
    }
}

void HitListWriter::ClearScratch() const {
    mContext.database.Execute(QStringLiteral("DELETE FROM ELN_hit_lists_2"));
}

void HitListWriter::RunFinal(const QString& finalStatement, IQVCommand& command) const {
    IQVDatabase& database = mContext.database;
    if (command.ParameterCount() > 0) {
        command.SetActiveConnection(database.Connection());
        command.SetCommandType(1);
        command.SetCommandText(finalStatement);
        database.ExecuteCommand(command);
    } else {
        database.Execute(finalStatement);
    }
}

}  // namespace qvsearch
