#include "host/db/SqliteHitListWrite.h"

#include "host/db/Database.h"

namespace qvsearch::host {

namespace {
const QString kSource = QStringLiteral("Database.WriteHitList");
const QString kColumns = QStringLiteral("session_key, collection_key, section_key");
}  // namespace

SqliteHitListWrite::SqliteHitListWrite(Database& database, int32_t sessionKey, Previous previous)
    : mDatabase(database), mSessionKey(sessionKey), mPrevious(previous) {}

void SqliteHitListWrite::Run(const std::function<void()>& write,
                             const std::function<void()>& written) {
    try {
        // A copy left by a connection that lost its way (it dies with the connection anyway).
        DropCopies();
        Compute(write);
        mDatabase.BeginTrans();
        if (mPrevious == Previous::kReplaced || Unchanged()) {
            mDatabase.SetWritePurpose(QStringLiteral("a hit list put in place"));
            PutInPlace();
        } else {
            mDatabase.SetWritePurpose(QStringLiteral("a hit list searched again"));
            DropCopies();
            write();
        }
        written();
        // Dropped in the transaction: a failure of the drop or of the commit undoes the new rows
        // too, and a search that reports success leaves nothing behind.
        DropCopies();
        mDatabase.CommitTrans();
    } catch (...) {
        if (mDatabase.InTransaction()) {
            try {
                mDatabase.RollbackTrans();
            } catch (...) {
                // The first error is the one to report.
            }
        }
        DropCopiesQuietly();
        throw;
    }
}

void SqliteHitListWrite::Compute(const std::function<void()>& write) {
    const QString session = QString::number(mSessionKey);
    // One snapshot of the notebook from the copy to the last statement of the search; no lock
    // that keeps another connection from writing.
    mDatabase.BeginReadTrans();
    if (mPrevious == Previous::kReplaced) {
        // The search deletes the session's rows without reading them: nothing to copy or check.
        mDatabase.ExecuteNative(QStringLiteral("CREATE TEMP TABLE eln_hit_lists AS SELECT ") +
                                    kColumns + QStringLiteral(" FROM main.eln_hit_lists WHERE 0"),
                                kSource);
        write();
        mDatabase.CommitTrans();
        return;
    }
    mDatabase.ExecuteNative(
        QStringLiteral("CREATE TEMP TABLE eln_hit_lists AS SELECT ") + kColumns +
            QStringLiteral(" FROM main.eln_hit_lists WHERE session_key = ") + session,
        kSource);
    // The rows as read, counted per row: grouped here, in the snapshot, from the notebook's
    // index in its order, so that the check under the write lock does not sort them.
    mDatabase.ExecuteNative(
        QStringLiteral("CREATE TEMP TABLE eln_hit_lists_read AS SELECT collection_key, "
                       "section_key, COUNT(*) AS copies FROM main.eln_hit_lists WHERE "
                       "session_key = ") +
            session + QStringLiteral(" GROUP BY collection_key, section_key"),
        kSource);
    write();
    mDatabase.CommitTrans();
}

bool SqliteHitListWrite::Unchanged() {
    // The same rows as a multiset: as many rows in all, and each row read as often now as then.
    // Each row is looked up in the notebook's index on (session_key, collection_key,
    // section_key), so the check costs little next to replacing the rows.
    const QString session = QString::number(mSessionKey);
    const QVariant differs = mDatabase.QueryValue(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM main.eln_hit_lists WHERE session_key = ") +
        session +
        QStringLiteral(") <> (SELECT COALESCE(SUM(copies), 0) FROM temp.eln_hit_lists_read) OR "
                       "EXISTS (SELECT 1 FROM temp.eln_hit_lists_read r WHERE r.copies <> "
                       "(SELECT COUNT(*) FROM main.eln_hit_lists m WHERE m.session_key = ") +
        session +
        QStringLiteral(" AND m.collection_key = r.collection_key AND m.section_key IS "
                       "r.section_key))"));
    return differs.toLongLong() == 0;
}

void SqliteHitListWrite::PutInPlace() {
    const QString session = QString::number(mSessionKey);
    mDatabase.Run(QStringLiteral("DELETE FROM main.eln_hit_lists WHERE session_key = ") + session,
                  {}, kSource);
    mDatabase.Run(QStringLiteral("INSERT INTO main.eln_hit_lists(") + kColumns +
                      QStringLiteral(") SELECT ") + kColumns +
                      QStringLiteral(" FROM temp.eln_hit_lists"),
                  {}, kSource);
}

void SqliteHitListWrite::DropCopies() {
    mDatabase.ExecuteNative(QStringLiteral("DROP TABLE IF EXISTS temp.eln_hit_lists"), kSource);
    mDatabase.ExecuteNative(QStringLiteral("DROP TABLE IF EXISTS temp.eln_hit_lists_read"),
                            kSource);
}

void SqliteHitListWrite::DropCopiesQuietly() noexcept {
    try {
        DropCopies();
    } catch (...) {
        // A copy left behind is dropped before the connection's next hit-list write.
    }
}

}  // namespace qvsearch::host
