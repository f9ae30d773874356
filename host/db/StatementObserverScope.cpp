/*
 * Swaps an observer into the database on construction, keeps the one SetStatementObserver hands
 * back, and restores that one on destruction.
 */
#include "host/db/StatementObserverScope.h"

#include <utility>

namespace qvsearch::host {

StatementObserverScope::StatementObserverScope(Database& database,
                                               Database::StatementObserver observer)
    : mDatabase(database), mReplaced(database.SetStatementObserver(std::move(observer))) {}

StatementObserverScope::~StatementObserverScope() {
    mDatabase.SetStatementObserver(std::move(mReplaced));
}

}  // namespace qvsearch::host
