#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace qvsearch::host {

class Database;

// Exclusive locks on integer keys that belong to one database connection and die with it: when
// the connection closes, or its process exits, crashes or is killed, its locks are gone a moment
// later, without anyone cleaning up.
//
// PostgreSQL: session-level advisory locks of the connection, in a lock space of the notebook's
// schema (two notebooks in one database do not see each other's locks). SQLite: every process
// of a notebook runs on the machine that holds its file, so an open-file-description lock on one
// byte per key of a file beside the notebook ("notebook.db-locks") does the same; the kernel
// drops it with the file descriptor. Each connection opens the file itself, so two connections
// in one process exclude each other as two processes do.
//
// Each lock carries a tag of the holder's choosing (the host tags a section lock with the
// session it was taken for). A key is locked at most once per connection: locking it again
// only changes the tag.
class ConnectionLocks {
public:
    // database is the owner of this object and outlives it.
    explicit ConnectionLocks(Database& database);
    // Releases every lock (closing the lock file on SQLite). Never throws.
    ~ConnectionLocks();
    ConnectionLocks(const ConnectionLocks&) = delete;
    ConnectionLocks& operator=(const ConnectionLocks&) = delete;

    // Takes the lock of key for tag without waiting. False when another connection holds it.
    [[nodiscard]] bool TryLock(int32_t key, int32_t tag);
    // The tag of key when this connection holds it.
    std::optional<int32_t> HeldHere(int32_t key) const;
    // Whether another connection holds key now (false when only this one does).
    bool IsHeldElsewhere(int32_t key);
    // Releases this connection's lock of key; nothing when it holds none.
    void Unlock(int32_t key);
    // The keys this connection holds for tag, in key order.
    std::vector<int32_t> KeysOf(int32_t tag) const;
    // Releases every lock of this connection. Never throws.
    void UnlockAll() noexcept;

private:
    // PostgreSQL: the first advisory lock key of this notebook's locks (its schema's oid).
    int32_t LockSpace();
    // SQLite: the descriptor of the lock file, opened on first use.
    int LockFile();
    bool SetFileLock(int32_t key, bool lock);

    Database& mDatabase;
    std::map<int32_t, int32_t> mHeld;  // key -> tag
    std::optional<int32_t> mLockSpace;
    int mLockFile = -1;
};

}  // namespace qvsearch::host
