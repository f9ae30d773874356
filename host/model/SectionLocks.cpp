/*
 * Keeps section edit locks at two levels: the connection's lock table decides who holds a key, and
 * rows in eln_section_locks record which session holds it, so other connections can name the
 * holder. Acquire checks the lock held on this connection, then takes the connection lock, then
 * records the row. If recording throws, it unlocks again, so a failed call leaves no lock behind.
 * Release and ReleaseAll undo both levels, deleting only this session's row.
 */
#include "host/model/SectionLocks.h"

#include <QDateTime>

#include "host/db/ConnectionLocks.h"
#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/HostSession.h"
#include "host/model/SectionWords.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

std::optional<int32_t> SectionLocks::RecordedHolder(int32_t sectionKey) {
    const QVariant holder = mDatabase.ParameterQueryValue(
        QStringLiteral("SELECT session_key FROM eln_section_locks WHERE section_key = :secKey"),
        {{QStringLiteral(":secKey"), sectionKey}});
    // A null result gives no holder; anything else is read as the holding session's key.
    if (holder.isNull()) return std::nullopt;
    return holder.toInt();
}

std::optional<int32_t> SectionLocks::Holder(int32_t sectionKey) {
    ConnectionLocks& locks = mDatabase.Locks();
    if (const std::optional<int32_t> here = locks.HeldHere(sectionKey)) return here;
    // A stale row is never reported: the row is read only when the connection locks show a live
    // holder elsewhere.
    if (!locks.IsHeldElsewhere(sectionKey)) return std::nullopt;
    return RecordedHolder(sectionKey);
}

bool SectionLocks::IsHeld(int32_t sectionKey) {
    // True only when this connection holds the key for this very session; another session on the
    // same connection gives false.
    return mDatabase.Locks().HeldHere(sectionKey) == mSessionKey;
}

void SectionLocks::Acquire(int32_t sectionKey) {
    ConnectionLocks& locks = mDatabase.Locks();
    if (const std::optional<int32_t> here = locks.HeldHere(sectionKey)) {
        if (*here == mSessionKey) return;
        // Another session on this connection: refused while that session is open.
        if (!HostSession::IsEnded(mDatabase, *here)) ThrowLocked(sectionKey, *here);
    }
    // TryLock failing means a live holder elsewhere; the recorded row names it for the message, or
    // gives nothing when no row exists.
    if (!locks.TryLock(sectionKey, mSessionKey))
        ThrowLocked(sectionKey, RecordedHolder(sectionKey));
    try {
        Record(sectionKey);
    } catch (...) {
        // Undoing the connection lock keeps it from outliving a failed write of the row, which
        // would block others with no name to show them.
        locks.Unlock(sectionKey);
        throw;
    }
}

void SectionLocks::Record(int32_t sectionKey) {
    // The row of a holder that is gone is replaced.
    WriteTransaction transaction(mDatabase);
    mDatabase.Execute(
        QStringLiteral("INSERT INTO eln_section_locks(section_key, session_key, acquired)"
                       " VALUES(:secKey, :sesKey, :now) ON CONFLICT (section_key) DO UPDATE"
                       " SET session_key = excluded.session_key, acquired = excluded.acquired"),
        {{QStringLiteral(":secKey"), sectionKey},
         {QStringLiteral(":sesKey"), mSessionKey},
         {QStringLiteral(":now"), QDateTime::currentDateTimeUtc()}});
    transaction.Commit();
}

void SectionLocks::Release(int32_t sectionKey) {
    ConnectionLocks& locks = mDatabase.Locks();
    if (locks.HeldHere(sectionKey) != mSessionKey) return;
    // The row is deleted before the connection lock is dropped, and only if it names this session,
    // so a row written by another holder stays.
    mDatabase.Execute(
        QStringLiteral("DELETE FROM eln_section_locks WHERE section_key = :secKey"
                       " AND session_key = :sesKey"),
        {{QStringLiteral(":secKey"), sectionKey}, {QStringLiteral(":sesKey"), mSessionKey}});
    locks.Unlock(sectionKey);
}

void SectionLocks::DropDeleted(int32_t sectionKey) {
    mDatabase.Execute(QStringLiteral("DELETE FROM eln_section_locks WHERE section_key = :secKey"),
                      {{QStringLiteral(":secKey"), sectionKey}});
}

void SectionLocks::ReleaseAll() {
    ConnectionLocks& locks = mDatabase.Locks();
    for (const int32_t sectionKey : locks.KeysOf(mSessionKey)) Release(sectionKey);
}

void SectionLocks::ThrowLocked(int32_t sectionKey, std::optional<int32_t> holder) {
    SectionWords words(mDatabase);
    QString who;
    if (!holder) {
        who = QStringLiteral("in another session");
    } else if (*holder == mSessionKey) {
        who = QStringLiteral("in another window or program of your own session");
    } else {
        who = QStringLiteral("by ") + words.SessionHolder(*holder);
    }
    throw Error(Error::kObjectError, QStringLiteral("SectionLocks::Acquire"),
                words.Section(sectionKey) + QStringLiteral(" is being edited ") + who);
}

}  // namespace qvsearch::host
