/*
 * Carries out one host action inside one write transaction. The constructor opens a transaction or
 * joins the one already open, BeginAction records the action version, and Commit ends an action
 * this scope began before it commits. Any scope left without Commit rolls back when it is
 * destroyed.
 */
#include "host/model/ActionScope.h"

#include "host/db/Database.h"

namespace qvsearch::host {

ActionScope::ActionScope(Database& database) : mDatabase(database), mTransaction(database) {}

ActionScope::~ActionScope() {
    if (!mDone) Rollback();
}

int32_t ActionScope::BeginAction(int32_t collectionKey, int32_t userKey,
                                 const QString& description) {
    if (const std::optional<int32_t> current = mDatabase.CurrentAction()) {
        // When the scope has joined another scope's transaction, it reuses the action running
        // there, so mOwnsAction stays false and this scope never ends that action.
        if (!mTransaction.Owns()) return *current;
    }
    const int32_t key = mDatabase.BeginAction(collectionKey, userKey, description);
    mOwnsAction = true;
    return key;
}

void ActionScope::Commit() {
    if (mOwnsAction) {
        mDatabase.EndAction();
        mOwnsAction = false;
    }
    mTransaction.Commit();
    mDone = true;
}

void ActionScope::Rollback() noexcept {
    mDone = true;
    mTransaction.Rollback();
    try {
        if (mOwnsAction) mDatabase.EndAction();
    } catch (...) {
        // The error that made the caller give up is the one to report.
    }
}

}  // namespace qvsearch::host
