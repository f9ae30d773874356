#pragma once

#include <cstdint>
#include <optional>

namespace qvsearch::host {

class Database;

// The write locks of sections (eln_section_locks), seen from one session. At most one session
// holds a section; the lock row is shared by every connection to the notebook, so a session on
// another connection is refused. A lock held by a session that has ended is stale and is taken
// over. Locks are released explicitly or when their session ends.
class SectionLocks {
public:
    // database is borrowed and must outlive this object.
    SectionLocks(Database& database, int32_t sessionKey)
        : mDatabase(database), mSessionKey(sessionKey) {}

    // Acquires the lock of sectionKey for this session (holding it already is fine). Raises Error
    // when another session that has not ended holds it.
    void Acquire(int32_t sectionKey);
    // The session holding sectionKey, if any.
    std::optional<int32_t> Holder(int32_t sectionKey);
    bool IsHeld(int32_t sectionKey) { return Holder(sectionKey) == mSessionKey; }
    // Releases this session's lock of sectionKey (a lock of another session stays).
    void Release(int32_t sectionKey);
    // Releases every lock of this session.
    void ReleaseAll();

private:
    [[noreturn]] void ThrowLocked(int32_t sectionKey, int32_t holder);

    Database& mDatabase;
    const int32_t mSessionKey;
};

}  // namespace qvsearch::host
