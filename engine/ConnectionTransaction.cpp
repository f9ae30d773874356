/*
 * Begins a transaction only when the connection has none open, and then owns it. Commit and
 * Rollback touch only an owned transaction, so a host transaction is left alone.
 */
#include "engine/ConnectionTransaction.h"

#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"

namespace qvsearch {

ConnectionTransaction::ConnectionTransaction(std::shared_ptr<IQVConnection> connection)
    : mConnection(std::move(connection)) {
    if (!mConnection) throw Error::MissingObject();
    if (mConnection->InTransaction()) return;
    mConnection->BeginTrans();
    mOpen = true;
}

ConnectionTransaction::~ConnectionTransaction() { Rollback(); }

void ConnectionTransaction::Commit() {
    if (!mOpen) return;
    mConnection->CommitTrans();
    mOpen = false;
}

void ConnectionTransaction::Rollback() noexcept {
    if (!mOpen) return;
    // Cleared first, so the destructor never retries a failed rollback.
    mOpen = false;
    try {
        mConnection->RollbackTrans();
    } catch (...) {
    }
}

}  // namespace qvsearch
