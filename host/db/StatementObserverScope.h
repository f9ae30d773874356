#pragma once

#include "host/db/Database.h"

namespace qvsearch::host {

// Shows an observer the statements a database runs for as long as the scope lives: the observer
// is set when the scope begins, and the one it replaced is back when the scope ends, however it
// ends (an exception included). An empty observer hides the statements from the one before.
class StatementObserverScope {
public:
    // database is borrowed and must outlive the scope.
    StatementObserverScope(Database& database, Database::StatementObserver observer);
    ~StatementObserverScope();
    StatementObserverScope(const StatementObserverScope&) = delete;
    StatementObserverScope& operator=(const StatementObserverScope&) = delete;

private:
    Database& mDatabase;
    Database::StatementObserver mReplaced;
};

}  // namespace qvsearch::host
