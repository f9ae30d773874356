#pragma once

#include <QSqlQuery>
#include <cstddef>
#include <memory>

#include "host/db/Backend.h"
#include "host/db/SqlResult.h"

namespace qvsearch::host {

// The rows of a query, read a page at a time while the caller walks them, so that a result of
// any size streams from the database without being held in memory. Values are read as
// SqlResult reads them (UTC date-times on both backends). Made by Database::OpenCursor.
//
// The statement stays open on its connection until the cursor is destroyed (on SQLite it holds
// a read snapshot): walk it to the end or drop it before the connection writes.
class SqlCursor {
public:
    SqlCursor(std::unique_ptr<QSqlQuery> query, Backend backend)
        : mQuery(std::move(query)), mBackend(backend) {}
    SqlCursor(const SqlCursor&) = delete;
    SqlCursor& operator=(const SqlCursor&) = delete;

    // The next row into row; false at the end.
    bool Next(SqlResult::Row& row);

private:
    static constexpr std::size_t kPageRows = 256;

    std::unique_ptr<QSqlQuery> mQuery;
    const Backend mBackend;
    SqlResult mPage;
    std::size_t mNext = 0;
    bool mEnded = false;
};

}  // namespace qvsearch::host
