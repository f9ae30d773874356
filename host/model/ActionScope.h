#pragma once

#include <QString>
#include <cstdint>

#include "host/db/WriteTransaction.h"

namespace qvsearch::host {

class Database;

// One host action in one transaction: everything written between construction and Commit()
// becomes durable together, as one version of a collection whose key the audit rows carry, or
// not at all. Leaving the scope without Commit() (an error on the way) rolls it back.
//
// Scopes do not nest: a scope constructed while a transaction is open joins it and leaves
// beginning, ending, committing and rolling back to the scope that opened it, which undoes
// everything when the error reaches it.
class ActionScope {
public:
    // database is borrowed and must outlive the scope.
    explicit ActionScope(Database& database);
    // Rolls back when not committed; never throws.
    ~ActionScope();
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

    // Starts the action: a version of collectionKey by userKey, now (UTC). Within a joined
    // scope whose transaction already has an action, that action is used. Returns its key.
    int32_t BeginAction(int32_t collectionKey, int32_t userKey, const QString& description);
    void Commit();

private:
    void Rollback() noexcept;

    Database& mDatabase;
    WriteTransaction mTransaction;
    bool mOwnsAction = false;
    bool mDone = false;
};

}  // namespace qvsearch::host
