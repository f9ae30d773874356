#pragma once

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/db/SqlResult.h"

namespace qvsearch::host {

class Database;
class HostSearch;

// The search that found a list of hits, as the notebook records it: for a session's hit list
// (eln_hit_list_searches, written with the hits: HitListSearchScope) and for a saved hit list
// (eln_saved_hit_list_searches, copied from the session's when the hits are saved). Lists of
// hits are named by it, so that hits saved or loaded back keep the name of the search that found
// them rather than take that of whichever search saves or shows them.
class HitListSearch {
public:
    struct Record {
        int32_t searchKey = 0;
        // The version (qva_versions key) of the search's collection whose criteria ran; nothing
        // when the collection had none.
        std::optional<int32_t> version;
        QDateTime searchedUtc;  // UTC: when the search ran, to the second
        // Read only: the search's title now; "" when the search is gone.
        QString title;
    };

    // How a statement reads a record: these columns of a record table aliased r, joined to the
    // search's title by kTitleJoin, read back by RecordAt from the column first on.
    static constexpr const char* kColumns = "r.search_key, r.search_version, r.searched, s.title";
    static constexpr const char* kTitleJoin =
        " LEFT JOIN eln_searches s ON s.primary_key = r.search_key";
    static Record RecordAt(const SqlResult::Row& row, std::size_t first);

    // database is borrowed and must outlive this object.
    explicit HitListSearch(Database& database) : mDatabase(database) {}

    // The record of search run now with the criteria of version; without a version, with those
    // stored now (the newest version of its collection).
    Record Running(const HostSearch& search, std::optional<int32_t> version = std::nullopt);

    // The search of session sessionKey's hit list; nothing when no named search wrote it.
    std::optional<Record> OfSession(int32_t sessionKey);
    // The search whose hits the saved hit list collectionKey holds; nothing when unknown.
    std::optional<Record> OfSaved(int32_t collectionKey);

    // Replace the record (nothing removes it). Two statements: the caller runs them in the
    // transaction of the hits they describe.
    void SetOfSession(int32_t sessionKey, const std::optional<Record>& record);
    void SetOfSaved(int32_t collectionKey, const std::optional<Record>& record);

private:
    std::optional<Record> Read(const QString& table, const QString& keyColumn, int32_t key);
    void Write(const QString& table, const QString& keyColumn, int32_t key,
               const std::optional<Record>& record);

    Database& mDatabase;
};

}  // namespace qvsearch::host
