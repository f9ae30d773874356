#include "host/db/WriteTransaction.h"

#include "host/db/Database.h"

namespace qvsearch::host {

WriteTransaction::WriteTransaction(Database& database) : mDatabase(database) {
    if (mDatabase.InTransaction()) return;
    mDatabase.BeginTrans();
    mOwns = true;
}

WriteTransaction::~WriteTransaction() { Rollback(); }

void WriteTransaction::Commit() {
    if (!mOwns) return;
    mDatabase.CommitTrans();
    mOwns = false;
}

void WriteTransaction::Rollback() noexcept {
    if (!mOwns) return;
    mOwns = false;
    try {
        if (mDatabase.InTransaction()) mDatabase.RollbackTrans();
    } catch (...) {
        // The error that made the caller give up is the one to report.
    }
}

}  // namespace qvsearch::host
