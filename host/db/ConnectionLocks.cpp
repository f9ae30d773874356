/*
 * Implements connection-bound exclusive locks on integer keys over two backends: session advisory
 * locks on PostgreSQL, keyed by the schema's oid plus the key, and open-file-description byte
 * locks on a "-locks" file beside a SQLite notebook. mHeld records each key this object holds with
 * its tag, so TryLock, HeldHere and KeysOf answer from it first and the backend is asked only to
 * take, test or release. The lock space and the lock file are looked up once, on first use, and
 * cached. Unlock drops the map entry before it releases, which UnlockAll relies on to finish even
 * when a release throws.
 */
#include "host/db/ConnectionLocks.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "host/db/Database.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("ConnectionLocks");

Params KeyParams(int32_t space, int32_t key) {
    return {{QStringLiteral(":space"), space}, {QStringLiteral(":key"), key}};
}

// Worked offsets: key -2147483648 locks byte 0, key 0 locks byte 2147483648, and key 5 locks byte
// 2147483653, so distinct keys never share a byte.
struct flock ByteOf(int32_t key, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    // Keys are signed; each gets a byte of its own at an offset that is never negative.
    range.l_start = static_cast<off_t>(key) + 2147483648LL;
    range.l_len = 1;
    range.l_pid = 0;  // required for open-file-description locks
    return range;
}

Error SystemFailure(const QString& what) {
    return {Error::kObjectError, kSource,
            what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))};
}

}  // namespace

ConnectionLocks::ConnectionLocks(Database& database) : mDatabase(database) {}

ConnectionLocks::~ConnectionLocks() {
    UnlockAll();
    if (mLockFile >= 0) ::close(mLockFile);
}

// A key already held here is only retagged and reported taken, without asking the backend, so the
// backend lock is taken at most once per key.
bool ConnectionLocks::TryLock(int32_t key, int32_t tag) {
    if (const auto held = mHeld.find(key); held != mHeld.end()) {
        held->second = tag;
        return true;
    }
    bool taken = false;
    if (mDatabase.GetBackend() == Backend::kPostgres) {
        const int32_t space = LockSpace();
        taken = mDatabase
                    .Run(QStringLiteral("SELECT pg_try_advisory_lock(:space, :key)"),
                         KeyParams(space, key), kSource + QStringLiteral(".TryLock"), 1)
                    .Rows()
                    .at(0)
                    .at(0)
                    .toBool();
    } else {
        // With no lock file (an in-memory notebook) SetFileLock reports success, so every TryLock
        // succeeds there.
        taken = SetFileLock(key, true);
    }
    // Only a granted lock is recorded; a refused one leaves mHeld unchanged.
    if (taken) mHeld.emplace(key, tag);
    return taken;
}

std::optional<int32_t> ConnectionLocks::HeldHere(int32_t key) const {
    const auto held = mHeld.find(key);
    if (held == mHeld.end()) return std::nullopt;
    return held->second;
}

// Only granted advisory locks of the same database and lock space whose backend pid differs from
// this one are counted, so this connection's own lock never makes the answer true.
bool ConnectionLocks::IsHeldElsewhere(int32_t key) {
    if (mDatabase.GetBackend() == Backend::kPostgres) {
        // An advisory lock on two integer keys: classid and objid hold them, objsubid is 2.
        const int32_t space = LockSpace();
        return mDatabase
                   .Run(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory'"
                                       " AND database = (SELECT oid FROM pg_database"
                                       " WHERE datname = current_database())"
                                       " AND classid = CAST(CAST(:space AS integer) AS oid)"
                                       " AND objid = CAST(CAST(:key AS integer) AS oid)"
                                       " AND objsubid = 2 AND granted AND pid <> pg_backend_pid()"),
                        KeyParams(space, key), kSource + QStringLiteral(".IsHeldElsewhere"), 1)
                   .Rows()
                   .at(0)
                   .at(0)
                   .toInt() > 0;
    }
    const int file = LockFile();
    // An in-memory notebook has no other connections to hold anything.
    if (file < 0) return false;
    // Probing with a write lock asks whether any lock would conflict; the kernel rewrites l_type
    // to the conflicting lock's type, or to F_UNLCK when none exists. A lock on this same open
    // file description does not conflict, so only other connections count.
    struct flock range = ByteOf(key, F_WRLCK);
    if (::fcntl(file, F_OFD_GETLK, &range) != 0) {
        throw SystemFailure(QStringLiteral("cannot test the lock of %1").arg(key));
    }
    return range.l_type != F_UNLCK;
}

void ConnectionLocks::Unlock(int32_t key) {
    const auto held = mHeld.find(key);
    if (held == mHeld.end()) return;
    // Erased before the release so that a release that throws still leaves the key forgotten here.
    mHeld.erase(held);
    if (mDatabase.GetBackend() == Backend::kPostgres) {
        mDatabase.Run(QStringLiteral("SELECT pg_advisory_unlock(:space, :key)"),
                      KeyParams(LockSpace(), key), kSource + QStringLiteral(".Unlock"));
    } else {
        SetFileLock(key, false);
    }
}

std::vector<int32_t> ConnectionLocks::KeysOf(int32_t tag) const {
    std::vector<int32_t> keys;
    // std::map iterates in ascending key order, which gives the ordering KeysOf promises.
    for (const auto& [key, heldTag] : mHeld) {
        if (heldTag == tag) keys.push_back(key);
    }
    return keys;
}

void ConnectionLocks::UnlockAll() noexcept {
    // Each Unlock erases its key before anything can throw, so every pass shrinks mHeld and the
    // loop ends.
    while (!mHeld.empty()) {
        try {
            Unlock(mHeld.begin()->first);
        } catch (...) {
            // A connection that is gone has dropped its locks already.
        }
    }
}

int32_t ConnectionLocks::LockSpace() {
    if (!mLockSpace) {
        // Oids are unsigned 32-bit numbers; the advisory lock functions take signed ones.
        const qlonglong oid = mDatabase
                                  .Run(QStringLiteral("SELECT CAST(oid AS bigint) FROM pg_namespace"
                                                      " WHERE nspname = current_schema()"),
                                       {}, kSource + QStringLiteral(".LockSpace"), 1)
                                  .Rows()
                                  .at(0)
                                  .at(0)
                                  .toLongLong();
        // Worked example: oid 3000000000 becomes -1294967296, the same 32 bits read as signed.
        mLockSpace = static_cast<int32_t>(static_cast<uint32_t>(oid));
    }
    return *mLockSpace;
}

int ConnectionLocks::LockFile() {
    if (mLockFile >= 0) return mLockFile;
    const QString notebook = mDatabase.Settings().sqlitePath;
    // A database in memory is private to its connection: nobody else can ask for its locks.
    if (notebook.isEmpty() || notebook == QLatin1String(":memory:")) return -1;
    const QByteArray path = QFile::encodeName(notebook + QStringLiteral("-locks"));
    // O_CLOEXEC keeps a program started through exec from inheriting the descriptor, and with it
    // this connection's locks.
    mLockFile = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (mLockFile < 0) {
        throw SystemFailure(
            QStringLiteral("cannot open the lock file %1").arg(QString::fromLocal8Bit(path)));
    }
    return mLockFile;
}

// Returns true on success and false only when a take meets another holder; any failed release or
// other error throws.
bool ConnectionLocks::SetFileLock(int32_t key, bool lock) {
    const int file = LockFile();
    if (file < 0) return true;
    struct flock range = ByteOf(key, lock ? F_WRLCK : F_UNLCK);
    // F_OFD_SETLK never waits, so a conflicting lock fails at once with EAGAIN or EACCES.
    if (::fcntl(file, F_OFD_SETLK, &range) == 0) return true;
    if (lock && (errno == EAGAIN || errno == EACCES)) return false;
    throw SystemFailure(QStringLiteral("cannot %1 the lock of %2")
                            .arg(lock ? QStringLiteral("take") : QStringLiteral("release"))
                            .arg(key));
}

}  // namespace qvsearch::host
