#pragma once

#include <cstdint>
#include <optional>

namespace qvsearch::host {

class Database;

// The write locks of sections, seen from one session on one connection. At most one holder
// edits a section: a holder is a connection (ConnectionLocks) acting for a session, so a second
// program, or a second connection of the same program, is refused while the first holds it.
// A lock dies with its holder: a program that ends, crashes or is killed, or a PostgreSQL
// connection that is gone, holds nothing a moment later, whatever rows it left behind.
//
// eln_section_locks names the session of each live lock, for messages and for anyone who asks;
// a row whose holder is gone is stale and means nothing. A lock held on this connection for a
// session that has ended is stale too and is taken over. Locks are released explicitly, when
// their session ends or when their connection closes.
class SectionLocks {
public:
    // database is borrowed and must outlive this object.
    SectionLocks(Database& database, int32_t sessionKey)
        : mDatabase(database), mSessionKey(sessionKey) {}

    // Acquires the lock of sectionKey for this session (holding it already is fine). Raises Error
    // when another holder that is alive has it.
    void Acquire(int32_t sectionKey);
    // The session whose live holder has sectionKey, if any.
    std::optional<int32_t> Holder(int32_t sectionKey);
    bool IsHeld(int32_t sectionKey);
    // Releases this session's lock of sectionKey on this connection (a lock of another session
    // or connection stays).
    void Release(int32_t sectionKey);
    // For a section deleted in the caller's transaction: drops its lock row in that
    // transaction, so that the row goes only if the deletion commits. This connection keeps
    // the lock of the key, which no section has any more, until it closes.
    void DropDeleted(int32_t sectionKey);
    // Releases every lock this connection holds for the session.
    void ReleaseAll();

private:
    std::optional<int32_t> RecordedHolder(int32_t sectionKey);
    void Record(int32_t sectionKey);
    [[noreturn]] void ThrowLocked(int32_t sectionKey, std::optional<int32_t> holder);

    Database& mDatabase;
    const int32_t mSessionKey;
};

}  // namespace qvsearch::host
