#pragma once

#include <memory>

namespace qvsearch {

class IQVConnection;

// One transaction of a host connection around a group of statements that must change the
// database together or not at all. The constructor begins it; Commit makes the changes durable;
// leaving the scope without Commit (an error on the way) rolls them back.
//
// Host transactions do not nest. When the host already runs one on the connection (a command it
// executes as a whole), the statements join it: beginning, committing and rolling back are then
// the host's, which undoes the whole command when the error reaches it.
class ConnectionTransaction {
public:
    explicit ConnectionTransaction(std::shared_ptr<IQVConnection> connection);
    // Rolls back when not committed; never throws.
    ~ConnectionTransaction();

    ConnectionTransaction(const ConnectionTransaction&) = delete;
    ConnectionTransaction& operator=(const ConnectionTransaction&) = delete;

    void Commit();
    // Rolls back now; errors of the rollback itself are dropped, so the error that made the
    // caller give up is the one reported.
    void Rollback() noexcept;

private:
    std::shared_ptr<IQVConnection> mConnection;
    // True while this object owns an open transaction.
    bool mOpen = false;
};

}  // namespace qvsearch
