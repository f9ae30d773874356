#pragma once

#include <QSqlDatabase>
#include <atomic>
#include <memory>

#include "host/db/Backend.h"

namespace qvsearch::host {

// Stops the work of one open connection from another thread: a long search that its user
// cancels. Request() marks the connection interrupted and interrupts the statement it runs now
// (SQLite: sqlite3_interrupt, and a progress handler that fails every statement while the mark
// stands, so a request that falls between two statements is not lost; PostgreSQL: a cancel
// request to the server). The owner of the connection checks Requested() before each statement
// and raises; a rollback is never interrupted. Clear() takes the mark away before the next piece
// of work.
//
// Request() and Requested() may be called from any thread while the connection is open; the
// object belongs to the connection and must be destroyed before it is closed.
class StatementInterrupt {
public:
    // db: an open connection of backend; borrowed. Raises Error when its native handle cannot
    // be had.
    StatementInterrupt(QSqlDatabase& db, Backend backend);
    ~StatementInterrupt();
    StatementInterrupt(const StatementInterrupt&) = delete;
    StatementInterrupt& operator=(const StatementInterrupt&) = delete;

    void Request() noexcept;
    void Clear() noexcept { mRequested.store(false); }
    bool Requested() const noexcept { return mRequested.load(); }

private:
    struct Native;

    std::atomic<bool> mRequested{false};
    std::unique_ptr<Native> mNative;
};

}  // namespace qvsearch::host
