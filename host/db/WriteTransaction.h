#pragma once

namespace qvsearch::host {

class Database;

// One host write in one transaction: what is written between construction and Commit() becomes
// durable together or not at all; leaving the scope without Commit() (an error on the way) rolls
// it back. On SQLite the transaction holds the notebook's write lock from its start, so keys read
// inside it stay free until it commits.
//
// A scope constructed while a transaction is open joins it: beginning, committing and rolling
// back are left to the scope that opened it, which undoes everything when the error reaches it.
class WriteTransaction {
public:
    // database is borrowed and must outlive the scope.
    explicit WriteTransaction(Database& database);
    // Rolls back when this scope began the transaction and did not commit; never throws.
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // Whether this scope began the transaction (rather than joining one).
    bool Owns() const { return mOwns; }
    void Commit();
    // Rolls back now when this scope began the transaction; never throws.
    void Rollback() noexcept;

private:
    Database& mDatabase;
    bool mOwns = false;
};

}  // namespace qvsearch::host
