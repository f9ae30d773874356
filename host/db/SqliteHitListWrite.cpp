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
    // In the same snapshot as the copy.
    const SqlResult read = mDatabase.Run(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM temp.eln_hit_lists), COALESCE((SELECT seq "
                       "FROM main.sqlite_sequence WHERE name = 'eln_hit_lists'), 0)"),
        {}, kSource);
    mRead.count = read.Rows().at(0).at(0).toLongLong();
    mRead.highestKey = read.Rows().at(0).at(1).toLongLong();
    write();
    mDatabase.CommitTrans();
}

bool SqliteHitListWrite::Unchanged() {
    // A row added to the session since the copy, by an insert or an update, has a key above the
    // highest one given out before it; with none such, the rows now are among those copied, and
    // as many rows means the same rows. One pass over the session's entries of the index on
    // (session_key, collection_key, section_key), which holds the key too.
    const SqlResult now = mDatabase.Run(
        QStringLiteral("SELECT COUNT(*), COALESCE(MAX(hit_key), 0) FROM main.eln_hit_lists "
                       "WHERE session_key = ") +
            QString::number(mSessionKey),
        {}, kSource);
    return now.Rows().at(0).at(0).toLongLong() == mRead.count &&
           now.Rows().at(0).at(1).toLongLong() <= mRead.highestKey;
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
}

void SqliteHitListWrite::DropCopiesQuietly() noexcept {
    try {
        DropCopies();
    } catch (...) {
        // A copy left behind is dropped before the connection's next hit-list write.
    }
}

}  // namespace qvsearch::host
