#include "host/model/ActionScope.h"

#include "host/db/Database.h"

namespace qvsearch::host {

ActionScope::ActionScope(Database& database) : mDatabase(database) {
    if (mDatabase.InTransaction()) return;
    mDatabase.BeginTrans();
    mOwnsTransaction = true;
}

ActionScope::~ActionScope() {
    if (!mDone) Abandon();
}

int32_t ActionScope::BeginAction(int32_t collectionKey, int32_t userKey,
                                 const QString& description) {
    if (const std::optional<int32_t> current = mDatabase.CurrentAction()) {
        if (!mOwnsTransaction) return *current;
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
    if (mOwnsTransaction) {
        mDatabase.CommitTrans();
        mOwnsTransaction = false;
    }
    mDone = true;
}

void ActionScope::Abandon() noexcept {
    mDone = true;
    try {
        if (mOwnsTransaction) mDatabase.RollbackTrans();
    } catch (...) {
        // The error that made the caller give up is the one to report.
    }
    try {
        if (mOwnsAction) mDatabase.EndAction();
    } catch (...) {
    }
}

}  // namespace qvsearch::host
