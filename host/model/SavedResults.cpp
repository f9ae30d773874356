/*
 * Lists, finds, completes and loads the hit lists that are saved as collections of the two
 * saved-results types. Read builds one SQL statement that joins each saved collection with its
 * first version, its maker, a count of its saved rows and an optional HitListSearch record. List,
 * Find and SameAsHits differ only in the condition they add to it. CompleteSave and Load move hits
 * between the session's eln_hit_lists and a collection's eln_saved_hit_lists, and each keeps only
 * section hits whose collection the user is granted now. The description that CompleteSave writes
 * with kSavedBy is the one Read parses back, so both must keep the same text.
 */
#include "host/model/SavedResults.h"

#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/Framework.h"
#include "host/model/HostSession.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("SavedResults");
// Prefix of the first version's description: CompleteSave appends the title and a closing quote,
// and Read strips both to recover the title.
const QString kSavedBy = QStringLiteral("Save the hits of the search \"");
const QString kSavedUnnamed = QStringLiteral("Save the session's hits");

// The saved rows of the collection c (an SQL expression).
QString SavedRowsOf(const QString& collection) {
    // The result starts at the table name, so callers put "SELECT ... FROM " or "DELETE FROM "
    // before it. collection is pasted in unquoted, as a column name or a number.
    return QStringLiteral(
               "eln_saved_hit_lists WHERE saved_section_key IN (SELECT primary_key "
               "FROM eln_sections WHERE collection_key = %1)")
        .arg(collection);
}

// The hit rows (alias) the user may have now: a collection hit always, as a collection search
// lists collections whatever their grants; a section hit while its collection is granted to the
// user, as a section search lists only those.
QString GrantedNow(const char* alias, int32_t userKey) {
    // The alias is pasted both as the table qualifier and into the correlated subquery, so it must
    // name the hit table of the statement it is used in.
    return QStringLiteral(
               "(%1.section_key IS NULL OR EXISTS (SELECT 1 FROM qvv_collection_access a"
               " WHERE a.collection_key = %1.collection_key AND a.grantee_key = %2))")
        .arg(QString::fromLatin1(alias))
        .arg(userKey);
}

}  // namespace

std::vector<SavedResults::Entry> SavedResults::Read(const QString& condition) {
    // The multi-argument arg fills %1 to %4 in order: the saved-rows fragment, condition, the
    // record columns and their join. The count subquery is correlated to each collection. The
    // version is the collection's first, and the type row itself is left out. The LEFT JOIN keeps
    // lists that have no search record; their record columns come back null.
    const SqlResult rows = mFramework.HostDatabase().Run(
        QStringLiteral(
            "SELECT c.section_set_key, c.name, v.action_date, u.login, v.description,"
            " (SELECT COUNT(*) FROM %1), %3"
            " FROM eln_collections c"
            " LEFT JOIN eln_saved_hit_list_searches r ON r.collection_key = c.section_set_key"
            "%4, eln_collection_types t, qva_versions v, eln_users u"
            " WHERE t.section_set_key = c.collection_type_key"
            " AND c.section_set_key <> c.collection_type_key"
            " AND t.name IN ('Saved Collection Search Results', 'Saved Section Search Results')"
            " AND v.primary_key = (SELECT MIN(w.primary_key) FROM qva_versions w"
            " WHERE w.collection_key = c.section_set_key)"
            " AND u.primary_key = v.user_key%2"
            " ORDER BY c.section_set_key DESC")
            .arg(SavedRowsOf(QStringLiteral("c.section_set_key")), condition,
                 QLatin1String(HitListSearch::kColumns), QLatin1String(HitListSearch::kTitleJoin)),
        {}, kSource + QStringLiteral(".List"));
    std::vector<Entry> entries;
    for (const SqlResult::Row& row : rows.Rows()) {
        Entry entry;
        entry.collectionKey = row.at(0).toInt();
        entry.name = row.at(1).toString();
        entry.savedUtc = row.at(2).toDateTime();
        entry.savedBy = row.at(3).toString();
        const QString description = row.at(4).toString();
        // For example, `Save the hits of the search "Approved"` gives "Approved". A description
        // without both the prefix and the closing quote leaves search empty.
        if (description.startsWith(kSavedBy) && description.endsWith(QLatin1Char('"'))) {
            entry.search = description.mid(kSavedBy.size()).chopped(1);
        }
        entry.hits = row.at(5).toLongLong();
        if (!row.at(6).isNull()) {
            HitListSearch::Record found = HitListSearch::RecordAt(row, 6);
            // A record with an empty title keeps the title parsed from the description.
            if (!found.title.isEmpty()) entry.search = found.title;
            entry.found = std::move(found);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString SavedResults::SearchText(const Entry& entry) {
    if (entry.search.isEmpty()) return QStringLiteral("(search unknown)");
    QString text = QLatin1Char('"') + entry.search + QLatin1Char('"');
    // A record without a version adds nothing, so the text is just the quoted title.
    if (entry.found && entry.found->version) {
        text += QStringLiteral(" (version %1)").arg(*entry.found->version);
    }
    return text;
}

// An empty condition adds nothing to the WHERE clause.
std::vector<SavedResults::Entry> SavedResults::List() { return Read(QString()); }

std::optional<SavedResults::Entry> SavedResults::Find(int32_t collectionKey) {
    std::vector<Entry> found =
        Read(QStringLiteral(" AND c.section_set_key = %1").arg(collectionKey));
    // Read orders rows newest first, so the first row is the one returned.
    if (found.empty()) return std::nullopt;
    return found.front();
}

void SavedResults::CompleteSave(int32_t collectionKey) {
    Database& database = mFramework.HostDatabase();
    HitListSearch searches(database);
    // An empty result is recorded as well, so the list then has no search record.
    const std::optional<HitListSearch::Record> found =
        searches.OfSession(mFramework.HostSessionObject().Key());
    searches.SetOfSaved(collectionKey, found);
    // Every version of the collection gets the description. left(254) cuts the prefix and the
    // title together, so with the quote the text is at most 255 characters, and a cut title still
    // parses in Read.
    database.Execute(
        QStringLiteral("UPDATE qva_versions SET description = :description WHERE collection_key = "
                       "%1")
            .arg(collectionKey),
        {{QStringLiteral(":description"),
          found && !found->title.isEmpty()
              ? QString((kSavedBy + found->title).left(254) + QLatin1Char('"'))
              : kSavedUnnamed}});
    // Only ungranted section hits are deleted, since GrantedNow keeps every row whose section_key
    // is null.
    database.Execute(QStringLiteral("DELETE FROM %1 AND NOT %2")
                         .arg(SavedRowsOf(QString::number(collectionKey)),
                              GrantedNow("eln_saved_hit_lists", mFramework.UserKey())));
}

std::optional<SavedResults::Entry> SavedResults::SameAsHits() {
    Database& database = mFramework.HostDatabase();
    const int32_t session = mFramework.HostSessionObject().Key();
    const int64_t hits =
        database
            .QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists WHERE session_key = %1")
                            .arg(session))
            .toLongLong();
    // No saved list can match an empty session.
    if (hits == 0) return std::nullopt;
    // Lists are read newest first and limited to those whose first version this user made. Lists
    // of another size are skipped.
    for (const Entry& entry :
         Read(QStringLiteral(" AND v.user_key = %1").arg(mFramework.UserKey()))) {
        if (entry.hits != hits) continue;
        // Counts the session hits that are absent from this list. With equal counts, 0 means that
        // the list holds the session's hits.
        const int64_t missing =
            database
                .QueryValue(
                    QStringLiteral("SELECT COUNT(*) FROM (SELECT collection_key, section_key"
                                   " FROM eln_hit_lists WHERE session_key = %1"
                                   " MINUS SELECT collection_key, section_key FROM %2) d")
                        .arg(session)
                        .arg(SavedRowsOf(QString::number(entry.collectionKey))))
                .toLongLong();
        // The newest list of the same size decides: an older equal one is no duplicate of the
        // hits the user saved last.
        if (missing == 0) return entry;
        return std::nullopt;
    }
    return std::nullopt;
}

int64_t SavedResults::Load(int32_t collectionKey) {
    // Checked before the transaction starts, so a wrong key changes nothing.
    if (!Find(collectionKey)) {
        throw Error(
            Error::kObjectError, kSource + QStringLiteral("::Load"),
            QStringLiteral("the collection %1 holds no saved search results").arg(collectionKey));
    }
    Database& database = mFramework.HostDatabase();
    const int32_t session = mFramework.HostSessionObject().Key();
    WriteTransaction transaction(database);
    database.Execute(
        QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = %1").arg(session));
    // DISTINCT and the grant filter can make the result smaller than the entry's hits: 10 saved
    // rows with 2 ungranted section hits load 8.
    database.Execute(
        QStringLiteral(
            "INSERT INTO eln_hit_lists(session_key, collection_key, section_key)"
            " SELECT DISTINCT %1, h.collection_key, h.section_key FROM eln_saved_hit_lists h"
            " WHERE h.saved_section_key IN (SELECT primary_key FROM eln_sections"
            " WHERE collection_key = %2) AND %3")
            .arg(session)
            .arg(collectionKey)
            .arg(GrantedNow("h", mFramework.UserKey())));
    // Counted after the insert, so the number returned is what the session holds now, not what was
    // saved.
    const int64_t loaded =
        database
            .QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists WHERE session_key = %1")
                            .arg(session))
            .toLongLong();
    HitListSearch searches(database);
    // The session takes the saved list's search record; when there is none, that is passed on as
    // well.
    searches.SetOfSession(session, searches.OfSaved(collectionKey));
    transaction.Commit();
    return loaded;
}

}  // namespace qvsearch::host
