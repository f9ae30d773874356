#pragma once

#include <cstdint>
#include <functional>

namespace qvsearch::host {

class Database;

// A search's hit-list write on SQLite that keeps the notebook's write lock only for putting the
// new rows in place, so that the searches of several sessions compute side by side.
//
// The search runs in a read transaction against a private copy of the session's rows: a TEMP
// table eln_hit_lists, which hides the notebook's table of that name from the connection's
// statements while it exists, so the search's statements read and write the copy unchanged.
// Then a write transaction checks that the session's rows in the notebook are still the ones
// copied and replaces them by the copy. The check reads no row: a hit-list row's key is chosen by
// the database, never given again and renewed when the row is updated (schema version 10), so
// the rows are still those copied when they are as many as then and none has a key above the
// highest key given out before the copy. When another connection changed them meanwhile (a
// program of the same session), the search runs again inside that write transaction against
// the notebook's rows as they are now, so that no change is lost; the search's hits are the
// same either way. A search that replaces the previous hits without reading them starts from an
// empty copy and skips the check: its rows are right whatever the session's rows became.
class SqliteHitListWrite {
public:
    enum class Previous {
        kRead,      // the search reads the session's rows (a join with the previous hits)
        kReplaced,  // it deletes them unread and inserts its own
    };

    // database is borrowed and must outlive this object; no transaction may be open on it.
    SqliteHitListWrite(Database& database, int32_t sessionKey, Previous previous);

    // write: the search's statements (see IQVConnection::WriteHitList); written: run in the
    // write transaction once the new rows are in place (Database::SetHitListNote). When
    // anything throws, the session's rows are as they were and the copies are gone.
    void Run(const std::function<void()>& write, const std::function<void()>& written);

private:
    // What the snapshot knew of the session's rows: how many, and the highest hit-list key the
    // database had given out (0 for none).
    struct RowsRead {
        int64_t count = 0;
        int64_t highestKey = 0;
    };

    void Compute(const std::function<void()>& write);
    // In the write transaction: whether the session's rows are still those copied.
    bool Unchanged();
    void PutInPlace();
    // Drops the copies (a copy left behind would hide the notebook's table); the quiet one
    // never throws.
    void DropCopies();
    void DropCopiesQuietly() noexcept;

    Database& mDatabase;
    const int32_t mSessionKey;
    const Previous mPrevious;
    RowsRead mRead;
};

}  // namespace qvsearch::host
