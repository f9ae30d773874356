/*
 * Keeps the record of which search found a hit list in two tables that share their record columns
 * and differ only in their key column: one keyed by session, one by saved collection. The public
 * getters and setters pass their table and key column to Read and Write, which build the
 * statements from them. RecordAt decodes the kColumns layout, and Running builds a record without
 * writing anything, looking up only the newest version when none is given.
 */
#include "host/model/HitListSearch.h"

#include "host/db/Database.h"
#include "host/model/HostSearch.h"

namespace qvsearch::host {

namespace {
const QString kSource = QStringLiteral("HitListSearch");
const QString kSessions = QStringLiteral("eln_hit_list_searches");
const QString kSaved = QStringLiteral("eln_saved_hit_list_searches");
}  // namespace

HitListSearch::Record HitListSearch::Running(const HostSearch& search,
                                             std::optional<int32_t> version) {
    Record record;
    record.searchKey = search.Key();
    record.title = search.Title();
    if (version) {
        record.version = version;
    } else {
        // MAX over no versions still yields one row holding null, so a collection without versions
        // leaves version unset rather than failing.
        const SqlResult rows = mDatabase.Run(
            QStringLiteral("SELECT MAX(primary_key) FROM qva_versions WHERE collection_key = :c"),
            {{QStringLiteral(":c"), search.CollectionKey()}}, kSource + QStringLiteral(".Running"),
            1);
        if (!rows.Rows().empty() && !rows.Rows().front().at(0).isNull()) {
            record.version = rows.Rows().front().at(0).toInt();
        }
    }
    return record;
}

std::optional<HitListSearch::Record> HitListSearch::OfSession(int32_t sessionKey) {
    return Read(kSessions, QStringLiteral("session_key"), sessionKey);
}

std::optional<HitListSearch::Record> HitListSearch::OfSaved(int32_t collectionKey) {
    return Read(kSaved, QStringLiteral("collection_key"), collectionKey);
}

void HitListSearch::SetOfSession(int32_t sessionKey, const std::optional<Record>& record) {
    Write(kSessions, QStringLiteral("session_key"), sessionKey, record);
}

void HitListSearch::SetOfSaved(int32_t collectionKey, const std::optional<Record>& record) {
    Write(kSaved, QStringLiteral("collection_key"), collectionKey, record);
}

std::optional<HitListSearch::Record> HitListSearch::Read(const QString& table,
                                                         const QString& keyColumn, int32_t key) {
    const SqlResult rows = mDatabase.Run(
        QStringLiteral("SELECT %1 FROM %2 r%3 WHERE r.%4 = :key")
            .arg(QLatin1String(kColumns), table, QLatin1String(kTitleJoin), keyColumn),
        {{QStringLiteral(":key"), key}}, kSource + QStringLiteral(".Read"), 1);
    // No row for the key means no search was recorded for that session or saved list.
    if (rows.Rows().empty()) return std::nullopt;
    return RecordAt(rows.Rows().front(), 0);
}

// Reads four columns from first in kColumns order: search key, version, searched time, title. A
// null version stays unset, and a title from the LEFT JOIN with no matching search reads as an
// empty string.
HitListSearch::Record HitListSearch::RecordAt(const SqlResult::Row& row, std::size_t first) {
    Record record;
    record.searchKey = row.at(first).toInt();
    if (!row.at(first + 1).isNull()) record.version = row.at(first + 1).toInt();
    record.searchedUtc = row.at(first + 2).toDateTime();
    record.title = row.at(first + 3).toString();
    return record;
}

void HitListSearch::Write(const QString& table, const QString& keyColumn, int32_t key,
                          const std::optional<Record>& record) {
    const QString source = kSource + QStringLiteral(".Write");
    // Delete, then insert: any existing row for the key is replaced. When record is empty the
    // delete alone runs, which clears the record.
    mDatabase.Run(QStringLiteral("DELETE FROM %1 WHERE %2 = :key").arg(table, keyColumn),
                  {{QStringLiteral(":key"), key}}, source);
    if (!record) return;
    // An invalid searchedUtc means the record is being written now.
    const QDateTime searched =
        record->searchedUtc.isValid() ? record->searchedUtc : QDateTime::currentDateTimeUtc();
    // A missing version is bound as a null of type Int, so the column gets NULL. The time is cut
    // to whole seconds before binding, so 12:00:05.734 is stored as 12:00:05.
    mDatabase.Run(
        QStringLiteral("INSERT INTO %1(%2, search_key, search_version, searched)"
                       " VALUES (:key, :search, :version, :searched)")
            .arg(table, keyColumn),
        {{QStringLiteral(":key"), key},
         {QStringLiteral(":search"), record->searchKey},
         {QStringLiteral(":version"),
          record->version ? QVariant(*record->version) : QVariant(QMetaType(QMetaType::Int))},
         {QStringLiteral(":searched"), searched.toUTC().addMSecs(-searched.time().msec())}},
        source);
}

}  // namespace qvsearch::host
