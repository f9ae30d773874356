/*
 * Builds, for each benchmark search kind, the SQL statements that write the session's hit list
 * directly, then prepares and runs them. StatementsOf gives the hand-written set, and
 * FloorStatementsOf gives a set that reads qv_collection_facts where one exists. Both splice
 * criteria from BenchCriteria in as quoted literals and leave :s and :u as placeholders. The
 * constructor picks a set, prepares each statement once and binds the keys; Run executes them in
 * order. Every set except the refine one starts with kClear; the refine set only deletes from what
 * an earlier search, such as RefineStart's, left.
 */
#include "bench/HandSearch.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>

#include "host/db/Database.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"

namespace qvsearch::bench {

namespace {

// Source name carried by every Error raised here.
const QString kSource = QStringLiteral("HandSearch");
// Empties the session's hit list, so the insert that follows replaces the hits rather than adding
// to them.
const QString kClear = QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = :s");
// Head of every insert; each select after it yields the session key, the collection key and a
// section key, which is NULL except for section-access hits.
const QString kInsert =
    QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, section_key) ");
// Real collections: collection-type rows are never hits.
const QString kRealCollection = QStringLiteral("c.section_set_key <> c.collection_type_key");

// The Error text is the given action, the driver's native code in parentheses, then the driver's
// message.
Error Failure(const QString& what, const QSqlError& error) {
    return {Error::kObjectError, kSource,
            what + QStringLiteral(" (") + error.nativeErrorCode() + QStringLiteral("): ") +
                error.text()};
}

// The UTC instant (stored text form) at which the local day of localText begins, plus
// extraDays: the day boundary the cells compute from a date target and its bias.
QString DayStartUtc(const char* localText, int32_t bias, int32_t extraDays) {
    // Only the date of the parsed local time is used; its time of day is dropped.
    const QDateTime local = QDateTime::fromString(QString::fromLatin1(localText),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Midnight of that date read as UTC; bias minutes are then added as seconds, and extraDays
    // whole days. A time on day D with bias 60 and extraDays 1 gives 01:00:00 on day D+1.
    const QDateTime day(local.date(), QTime(0, 0), Qt::UTC);
    return day.addSecs(static_cast<qint64>(bias) * 60)
        .addDays(extraDays)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Quotes text as an SQL string literal by doubling each single quote: it's becomes 'it''s'.
QString Literal(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Criteria are lower-cased here and compared with lower(column) in SQL, so matches ignore case.
QString Lower(const char* text) { return QString::fromUtf8(text).toLower(); }

// A NULL, which MIN over no rows yields, raises Error instead of becoming 0.
int32_t KeyOf(host::Database& database, const QString& sql) {
    const QVariant key = database.QueryValue(sql);
    if (key.isNull()) {
        throw Error(Error::kObjectError, kSource, QStringLiteral("no value for ") + sql);
    }
    return key.toInt();
}

// Collections created (first version) at or after from.
QString CreatedFrom(const QString& from) {
    // The smallest primary key per collection marks its first version. Comparing action_date text
    // with the literal works because the fixed-width stored form sorts as the instants do.
    return kInsert +
           QStringLiteral(
               "SELECT CAST(:s AS INTEGER), v.collection_key, NULL FROM qva_versions v") +
           QStringLiteral(
               " WHERE v.primary_key IN (SELECT MIN(primary_key) FROM qva_versions"
               " GROUP BY collection_key) AND v.action_date >= ") +
           Literal(from) +
           QStringLiteral(
               " AND v.collection_key IN (SELECT section_set_key FROM eln_collections"
               " c WHERE ") +
           kRealCollection + QLatin1Char(')');
}

// Real collections whose facts match condition (on the alias f of qv_collection_facts).
QString FromFacts(const QString& condition) {
    // Joins the facts to eln_collections so the real-collection test applies; condition is
    // appended unchanged.
    return kInsert +
           QStringLiteral(
               "SELECT CAST(:s AS INTEGER), f.collection_key, NULL FROM qv_collection_facts f,"
               " eln_collections c WHERE c.section_set_key = f.collection_key AND ") +
           kRealCollection + QStringLiteral(" AND ") + condition;
}

// The state as of the end of the day: the target of the latest transition before then
// (latestTransition); without one, the first state of the type, from firstStateCollections,
// which must add the conditions on the collection f (existed by then, no transition by then).
QString StateStatement(SearchKind kind, const QString& firstStateFrom,
                       const QString& firstStateCondition) {
    // The end of the state day: the start of the local day after StateAsOfLocal, shifted by
    // StateBias, as a quoted literal.
    const QString end =
        Literal(DayStartUtc(BenchCriteria::StateAsOfLocal(), BenchCriteria::StateBias(), 1));
    // kStateAsOf matches the StateIs name and kStateFirst the FirstStateIs name, both lower-cased
    // for LIKE against lower(name).
    const QString name = Literal(Lower(
        kind == SearchKind::kStateAsOf ? BenchCriteria::StateIs() : BenchCriteria::FirstStateIs()));
    QString condition = firstStateCondition;
    // The caller's condition names the day end {end}; it gets the same literal the transition
    // branch uses.
    condition.replace(QStringLiteral("{end}"), end);
    // "NOT ... IS NULL" is the form of the partial index of the transitions, which SQLite
    // matches only in that form.
    return kInsert +
           QStringLiteral(
               "SELECT CAST(:s AS INTEGER), c.section_set_key, NULL FROM eln_collections "
               "c WHERE ") +
           kRealCollection +
           QStringLiteral(
               " AND c.section_set_key IN (SELECT v.collection_key FROM qva_versions v,"
               " eln_transition_types t, eln_states st WHERE v.transition_type_key = "
               "t.primary_key AND t.target_state_key = st.primary_key AND lower(st.name) "
               "LIKE ") +
           name +
           QStringLiteral(
               " AND v.action_date = (SELECT MAX(w.action_date) FROM qva_versions w "
               "WHERE w.collection_key = v.collection_key AND NOT w.transition_type_key "
               "IS NULL AND w.action_date < ") +
           end + QStringLiteral(") UNION ALL SELECT f.section_set_key FROM ") + firstStateFrom +
           QStringLiteral(
               ", eln_states fs WHERE fs.collection_type_key = f.collection_type_key AND "
               "fs.position = 1 AND lower(fs.name) LIKE ") +
           name + condition + QLatin1Char(')');
}

// The floor's statements where they differ from the hand-written ones; empty where those are
// already the fastest found.
QStringList FloorStatementsOf(SearchKind kind) {
    // Only three kinds have a floor. Every other kind returns an empty list, so the constructor
    // falls back to StatementsOf.
    switch (kind) {
        case SearchKind::kCreationDate:
            // Created after a local day means from the start of the following day, hence one extra
            // day and an inclusive test.
            return {kClear,
                    FromFacts(QStringLiteral("f.created >= ") +
                              Literal(DayStartUtc(BenchCriteria::CreationAfterLocal(), 0, 1)))};
        case SearchKind::kModificationDate:
            // Modified before a local day means strictly before that day's start, so there is no
            // extra day.
            return {
                kClear,
                FromFacts(QStringLiteral("f.modified < ") +
                          Literal(DayStartUtc(BenchCriteria::ModificationBeforeLocal(), 0, 0)))};
        case SearchKind::kStateFirst:
            // The facts' first_transition and first_action stand in for the two EXISTS scans of
            // qva_versions in the hand-written form.
            return {kClear,
                    StateStatement(kind, QStringLiteral("eln_collections f, qv_collection_facts x"),
                                   QStringLiteral(" AND x.collection_key = f.section_set_key AND"
                                                  " (x.first_transition IS NULL OR"
                                                  " x.first_transition >= {end}) AND"
                                                  " x.first_action < {end}"))};
        default:
            return {};
    }
}

// kOwner and kTypeDomain query the database while their statements are built; kOwner raises Error
// when no type is named Person.
QStringList StatementsOf(host::Database& database, SearchKind kind) {
    switch (kind) {
        case SearchKind::kNameContains:
            // Substring match: the criterion is wrapped in % on both sides.
            return {kClear,
                    kInsert +
                        QStringLiteral("SELECT CAST(:s AS INTEGER), c.section_set_key, NULL FROM "
                                       "eln_collections c WHERE ") +
                        kRealCollection + QStringLiteral(" AND lower(c.name) LIKE ") +
                        Literal(QLatin1Char('%') + Lower(BenchCriteria::NameContains()) +
                                QLatin1Char('%'))};
        case SearchKind::kOwner: {
            // The smallest key of the type named Person. Owners are matched through a collection
            // of that type with the same owner_key whose name matches.
            const int32_t personType = KeyOf(
                database, QStringLiteral("SELECT MIN(section_set_key) FROM eln_collection_types"
                                         " WHERE name = 'Person'"));
            return {kClear,
                    kInsert +
                        QStringLiteral("SELECT CAST(:s AS INTEGER), c.section_set_key, NULL FROM "
                                       "eln_collections c WHERE ") +
                        kRealCollection +
                        QStringLiteral(" AND c.owner_key IN (SELECT o.owner_key FROM "
                                       "eln_collections o WHERE o.collection_type_key = %1 AND "
                                       "lower(o.name) LIKE ")
                            .arg(personType) +
                        Literal(Lower(BenchCriteria::OwnerIs())) + QLatin1Char(')')};
        }
        case SearchKind::kCreationDate:
            // Same first-version rule as in CreatedFrom, with the start of the day after
            // CreationAfterLocal as the bound.
            return {kClear, CreatedFrom(DayStartUtc(BenchCriteria::CreationAfterLocal(), 0, 1))};
        case SearchKind::kModificationDate:
            // Takes a collection's last version without a transition, the MAX primary key among
            // rows whose transition_type_key IS NULL. That version's action_date must fall before
            // the start of the given local day.
            return {
                kClear,
                kInsert +
                    QStringLiteral(
                        "SELECT CAST(:s AS INTEGER), v.collection_key, NULL FROM qva_versions v") +
                    QStringLiteral(" WHERE v.primary_key IN (SELECT MAX(primary_key) FROM "
                                   "qva_versions WHERE transition_type_key IS NULL GROUP BY "
                                   "collection_key) AND v.action_date < ") +
                    Literal(DayStartUtc(BenchCriteria::ModificationBeforeLocal(), 0, 0)) +
                    QStringLiteral(" AND v.collection_key IN (SELECT section_set_key FROM "
                                   "eln_collections c WHERE ") +
                    kRealCollection + QLatin1Char(')')};
        // No kClear here: only current hits whose collection name matches are kept, so an earlier
        // search must have filled the same session.
        case SearchKind::kRefine:
            // The previous hits are real collections; keep those whose name matches.
            return {QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = :s AND "
                                   "collection_key NOT IN (SELECT c.section_set_key FROM "
                                   "eln_collections c WHERE lower(c.name) LIKE ") +
                    Literal(QLatin1Char('%') + Lower(BenchCriteria::NameContains()) +
                            QLatin1Char('%')) +
                    QLatin1Char(')')};
        // The only statement that writes section keys (s.primary_key). :u appears in both the
        // direct grant test and the group-membership test, bound to the user key.
        case SearchKind::kSectionAccess:
            // Live sections of matching collections that the user may see, directly or
            // through a group.
            return {kClear,
                    kInsert +
                        QStringLiteral(
                            "SELECT CAST(:s AS INTEGER), s.collection_key, s.primary_key FROM "
                            "eln_collections c,"
                            " eln_sections s WHERE s.collection_key = c.section_set_key AND ") +
                        kRealCollection + QStringLiteral(" AND lower(c.name) LIKE ") +
                        Literal(QLatin1Char('%') + Lower(BenchCriteria::SectionNameContains()) +
                                QLatin1Char('%')) +
                        QStringLiteral(
                            " AND s.version_deleted IS NULL AND EXISTS (SELECT 1 FROM eln_grants"
                            " g WHERE g.collection_key = c.section_set_key AND (g.grantee_key ="
                            " :u OR g.grantee_key IN (SELECT m.group_key FROM eln_group_members"
                            " m WHERE m.user_key = :u)))")};
        // The two kinds differ only in the state name StateStatement picks. The first-state branch
        // needs no transition before {end} and at least one version before it.
        case SearchKind::kStateAsOf:
        case SearchKind::kStateFirst:
            return {kClear,
                    StateStatement(
                        kind, QStringLiteral("eln_collections f"),
                        QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM qva_versions w WHERE"
                                       " w.collection_key = f.section_set_key AND NOT"
                                       " w.transition_type_key IS NULL AND w.action_date < {end})"
                                       " AND EXISTS (SELECT 1 FROM qva_versions w WHERE"
                                       " w.collection_key = f.section_set_key AND w.action_date <"
                                       " {end})"))};
        case SearchKind::kCollectionType:
            return {kClear,
                    kInsert +
                        QStringLiteral("SELECT CAST(:s AS INTEGER), c.section_set_key, NULL FROM "
                                       "eln_collections c WHERE ") +
                        kRealCollection +
                        QStringLiteral(" AND c.collection_type_key IN (SELECT section_set_key "
                                       "FROM eln_collection_types WHERE lower(name) LIKE ") +
                        Literal(Lower(BenchCriteria::CollectionTypeIs())) + QLatin1Char(')')};
        case SearchKind::kUnannotated:
            return {kClear,
                    kInsert +
                        QStringLiteral("SELECT CAST(:s AS INTEGER), c.section_set_key, NULL FROM "
                                       "eln_collections c WHERE ") +
                        kRealCollection +
                        QStringLiteral(" AND c.section_set_key IN (SELECT v.collection_key FROM "
                                       "qva_versions v WHERE v.annotation IS NULL AND "
                                       "v.annotation_required = 1)")};
        case SearchKind::kTypeDomain: {
            // The domain of the form's field, as its configuration stores it.
            const QString config =
                database
                    .ParameterQueryValue(
                        QStringLiteral("SELECT MIN(config_xml) FROM eln_fields WHERE class_name = "
                                       ":class"),
                        {{QStringLiteral(":class"),
                          FullClassName(QStringLiteral("CTypeDomainField"))}})
                    .toString();
            // Each key="digits" attribute of the configuration yields one collection type key. The
            // capture holds only digits, so the keys are joined into the IN list unquoted.
            QStringList keys;
            // Static, so the pattern is compiled once across calls.
            static const QRegularExpression key(QStringLiteral("key=\"(\\d+)\""));
            for (auto it = key.globalMatch(config); it.hasNext();) keys << it.next().captured(1);
            return {kClear, kInsert +
                                QStringLiteral("SELECT CAST(:s AS INTEGER), c.section_set_key, "
                                               "NULL FROM eln_collections c WHERE ") +
                                kRealCollection +
                                QStringLiteral(" AND c.collection_type_key IN (") +
                                keys.join(QStringLiteral(", ")) + QLatin1Char(')')};
        }
    }
    // Reached only for a kind the switch does not list; nothing is then prepared and Run commits
    // an empty transaction.
    return {};
}

}  // namespace

// With Way::kFloor and a floor set for kind, the floor statements are used; otherwise the
// hand-written ones are. In the floor case FloorStatementsOf is evaluated twice and StatementsOf
// not at all.
HandSearch::HandSearch(host::Database& database, SearchKind kind, int32_t sessionKey,
                       int32_t userKey, Way way)
    : HandSearch(database,
                 way == Way::kFloor && !FloorStatementsOf(kind).isEmpty()
                     ? FloorStatementsOf(kind)
                     : StatementsOf(database, kind),
                 sessionKey, userKey) {}

// The user key 0 binds nothing, since the creation statement has no :u.
HandSearch HandSearch::RefineStart(host::Database& database, int32_t sessionKey) {
    return HandSearch(
        database,
        {kClear, CreatedFrom(DayStartUtc(BenchCriteria::RefineFirstCreationAfterLocal(), 0, 1))},
        sessionKey, 0);
}

// Each statement is prepared once and kept with its bound values, so Run can execute the same
// queries repeatedly.
HandSearch::HandSearch(host::Database& database, QStringList statements, int32_t sessionKey,
                       int32_t userKey)
    : mDatabase(database), mStatements(std::move(statements)) {
    for (const QString& statement : mStatements) {
        QSqlQuery query(mDatabase.QtDatabase());
        // A statement the driver rejects raises Error naming it, and the object is never built.
        if (!query.prepare(statement)) {
            throw Failure(QStringLiteral("cannot prepare ") + statement, query.lastError());
        }
        // Only placeholders present in the text are bound; the section-access statement is the
        // only one with :u.
        if (statement.contains(QLatin1String(":s"))) {
            query.bindValue(QStringLiteral(":s"), sessionKey);
        }
        if (statement.contains(QLatin1String(":u"))) query.bindValue(QStringLiteral(":u"), userKey);
        // The query moves into the vector with its preparation and bindings.
        mQueries.push_back(std::move(query));
    }
}

void HandSearch::Run() {
    // A failure in any statement rolls back the clear along with the insert and rethrows, so the
    // session keeps its previous hit list.
    mDatabase.BeginTrans();
    try {
        for (QSqlQuery& query : mQueries) {
            // The catch below rolls back before this Error leaves Run.
            if (!query.exec()) throw Failure(QStringLiteral("cannot run"), query.lastError());
        }
        mDatabase.CommitTrans();
    } catch (...) {
        mDatabase.RollbackTrans();
        throw;
    }
}

}  // namespace qvsearch::bench
