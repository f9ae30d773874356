/*
 * Next hands out rows from the current page and reads another page only when that one is used up.
 */
#include "host/db/SqlCursor.h"

namespace qvsearch::host {

bool SqlCursor::Next(SqlResult::Row& row) {
    if (mNext >= mPage.Rows().size()) {
        if (mEnded) return false;
        mPage = SqlResult::Read(*mQuery, mBackend, kPageRows);
        mNext = 0;
        // A short page ends the walk, and finish() releases the statement at once.
        if (mPage.Rows().size() < kPageRows) {
            mEnded = true;
            mQuery->finish();
        }
        if (mPage.Rows().empty()) return false;
    }
    row = std::move(mPage.Rows()[mNext++]);
    return true;
}

}  // namespace qvsearch::host
