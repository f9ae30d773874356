#include "host/model/SectionLocks.h"

#include <QDateTime>

#include "host/db/Database.h"
#include "host/model/HostSession.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

std::optional<int32_t> SectionLocks::Holder(int32_t sectionKey) {
    const QVariant holder = mDatabase.ParameterQueryValue(
        QStringLiteral("SELECT session_key FROM eln_section_locks WHERE section_key = ") +
            mDatabase.ParameterMarker(QStringLiteral(":secKey")),
        {{QStringLiteral(":secKey"), sectionKey}});
    if (holder.isNull()) return std::nullopt;
    return holder.toInt();
}

void SectionLocks::Acquire(int32_t sectionKey) {
    const QString now = mDatabase.SqlLiteral(QDateTime::currentDateTimeUtc(), false);
    const std::optional<int32_t> holder = Holder(sectionKey);
    if (holder == mSessionKey) return;
    if (!holder) {
        try {
            mDatabase.Execute(
                QStringLiteral("INSERT INTO eln_section_locks(section_key, session_key, acquired)"
                               " VALUES(%1, %2, %3)")
                    .arg(sectionKey)
                    .arg(mSessionKey)
                    .arg(now));
            return;
        } catch (const Error& insertError) {
            // Another session inserted the lock first (primary key): report who holds it. On
            // PostgreSQL the failed insert may have aborted an enclosing transaction; then the
            // insert's own error is the one to report.
            std::optional<int32_t> winner;
            try {
                winner = Holder(sectionKey);
            } catch (const Error&) {
                throw insertError;
            }
            if (winner && *winner != mSessionKey) ThrowLocked(sectionKey, *winner);
            throw;
        }
    }
    if (!HostSession::IsEnded(mDatabase, *holder)) ThrowLocked(sectionKey, *holder);
    // Stale: its session has ended. The condition on the old holder makes the takeover safe
    // against a second session taking it over at the same moment.
    mDatabase.Execute(QStringLiteral("UPDATE eln_section_locks SET session_key = %1, acquired = %2"
                                     " WHERE section_key = %3 AND session_key = %4")
                          .arg(mSessionKey)
                          .arg(now)
                          .arg(sectionKey)
                          .arg(*holder));
    const std::optional<int32_t> newHolder = Holder(sectionKey);
    if (newHolder != mSessionKey) ThrowLocked(sectionKey, newHolder.value_or(0));
}

void SectionLocks::Release(int32_t sectionKey) {
    mDatabase.Execute(
        QStringLiteral("DELETE FROM eln_section_locks WHERE section_key = %1 AND session_key = %2")
            .arg(sectionKey)
            .arg(mSessionKey));
}

void SectionLocks::ReleaseAll() {
    mDatabase.Execute(
        QStringLiteral("DELETE FROM eln_section_locks WHERE session_key = %1").arg(mSessionKey));
}

void SectionLocks::ThrowLocked(int32_t sectionKey, int32_t holder) {
    throw Error(Error::kObjectError, QStringLiteral("SectionLocks::Acquire"),
                QStringLiteral("section %1 is locked by another session (session %2)")
                    .arg(sectionKey)
                    .arg(holder));
}

}  // namespace qvsearch::host
