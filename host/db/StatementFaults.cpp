/*
 * Counts a connection's statements and throws an injected Error at the chosen one; FailAt restarts
 * the count from zero.
 */
#include "host/db/StatementFaults.h"

#include "host/db/DbLogging.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

int64_t StatementFaults::FailAt(int64_t count) {
    const int64_t counted = mCounted;
    mCounted = 0;
    mFailAt = count;
    return counted;
}

void StatementFaults::Count(const QString& source, const QString& sql) {
    ++mCounted;
    if (mFailAt > 0 && mCounted == mFailAt) {
        // Cleared before the throw, so only one statement fails for each FailAt call.
        mFailAt = 0;
        qCWarning(lcHostDb).noquote() << source << "made to fail:" << sql;
        throw Error(Error::kObjectError, source,
                    QStringLiteral("[qv-fault] statement %1 was made to fail").arg(mCounted));
    }
}

}  // namespace qvsearch::host
