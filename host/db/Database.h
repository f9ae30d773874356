#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "host/db/Backend.h"
#include "host/db/ConnectionLocks.h"
#include "host/db/ConnectionSettings.h"
#include "host/db/SqlCursor.h"
#include "host/db/SqlResult.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"

namespace qvsearch::host {

// The host database object over Qt Sql: one named connection per object, the same code for
// SQLite and PostgreSQL; only the dialect differs. Every statement given to it is canonical SQL
// and is translated by SqlDialect before it is prepared. Errors are raised as qvsearch::Error
// (kObjectError) with the driver's native code (SQLSTATE) in the description; SQL text is
// logged under "qvsearch.host.db", bound values never are.
//
// Dates: stored in UTC, as 'YYYY-MM-DD HH:MM:SS' text on SQLite and TIMESTAMPTZ on PostgreSQL
// (sessions in UTC);
// values read back are QDateTime with Qt::UTC on both backends.
//
// Not thread-safe: one object serves one thread, as its Qt connection does.
class Database : public IQVDatabase,
                 public IQVConnection,
                 public std::enable_shared_from_this<Database> {
public:
    // Opens a new connection; raises Error when the file cannot be opened (or is missing while
    // settings.mustExist), the server cannot be reached, the kind is not 1 or 2, or (PostgreSQL)
    // the database does not fold Unicode case. Creates the connection's private TEMP table
    // ELN_hit_lists_2 and registers the per-connection functions (SQLite: a Unicode lower(),
    // qv_current_action()).
    static std::shared_ptr<Database> Open(const ConnectionSettings& settings);
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const ConnectionSettings& Settings() const;
    Backend GetBackend() const;
    const SqlDialect& Dialect() const;
    QSqlDatabase& QtDatabase();

    // Creates the schema when the database is empty and upgrades an older one in place (the
    // schema version row of qv_schema_version).
    void EnsureSchema();
    // The schema version of the database; 0 when it has no schema yet.
    int32_t SchemaVersion();

    // Actions. Every write of a criteria row happens inside an action: a version of the
    // collection collectionKey made by userKey now (UTC); its key is the action key the audit
    // triggers write. Returns the action (version) key. Actions do not nest: BeginAction while
    // one is open raises Error. EndAction without an open action does nothing. An action begun
    // inside a transaction ends when that transaction is rolled back.
    int32_t BeginAction(int32_t collectionKey, int32_t userKey, const QString& description);
    void EndAction();
    std::optional<int32_t> CurrentAction() const;

    // A new key of a table's integer primary key column, unique among all connections (see
    // KeySpaces). On SQLite only inside a transaction, which holds the write lock. Names must be
    // plain identifiers.
    int32_t NextKey(const QString& table, const QString& keyColumn);
    // After rows were written with keys of their own (a bulk load): new keys continue above them.
    void AdvanceKeys();

    // The locks that belong to this connection and die with it.
    ConnectionLocks& Locks();

    // Run first in every transaction this connection begins, by whoever begins it (the host
    // serialises the transactions of one session with it). An empty function stops it.
    void SetTransactionStart(std::function<void()> start);

    // Run inside the transaction that puts a session's new hit list in place, after its rows are
    // written (WriteHitList, ReplaceHitList), so that what the host keeps about a hit list
    // changes with its rows or not at all. Its statements are hidden from the statement
    // observer: they are the host's, not the search's. An empty function stops it. Returns the
    // note it replaces.
    using HitListNote = std::function<void(int32_t sessionKey)>;
    HitListNote SetHitListNote(HitListNote note);

    // The size of a session's hit list as a hit-list write left it, when the write told it
    // (IQVConnection::HitListInserted): rows, all sections or all collections, none hidden from
    // the user when the write ended.
    struct WrittenHits {
        int32_t sessionKey = 0;
        int64_t rows = 0;
        bool sections = false;
    };
    // What the last hit-list write of this connection told of sessionKey's list, once: taken,
    // it is gone. Kept only from the write's commit to the next transaction this connection
    // begins, so that what is taken is never older than this connection's own writes. A write
    // inside a transaction the caller opened tells nothing (that transaction may yet roll back).
    std::optional<WrittenHits> TakeWrittenHits(int32_t sessionKey);
    // Keeps hits written by another connection (a search on a thread of its own) to be taken
    // here, with the same life as this connection's own.
    void KeepWrittenHits(const WrittenHits& hits);

    // Told when a transaction of this connection ends: true when it committed, false when it
    // was rolled back (whether or not the rollback statement succeeded). For caches of what
    // was read inside a transaction. Returns the id that RemoveTransactionObserver takes.
    using TransactionObserver = std::function<void(bool committed)>;
    int AddTransactionObserver(TransactionObserver observer);
    void RemoveTransactionObserver(int id) noexcept;

    // For tests of failure paths: the statement count-th from now (1 = the next) fails with a
    // database error before it reaches the database, as if the database had refused it;
    // statements are those run by Run and ExecuteNative and the begin and commit of
    // transactions (never a rollback). 0 stops it. Returns how many statements ran since the
    // last call.
    int64_t FailStatement(int64_t count);

    // Stops this connection's work from another thread (a search its user cancels): the
    // statement it runs now fails, and so does every statement after it (rollbacks aside) until
    // ClearInterrupt. Interrupt and Interrupted may be called from any thread while the object
    // exists; ClearInterrupt only from the connection's own.
    void Interrupt() noexcept;
    void ClearInterrupt() noexcept;
    bool Interrupted() const noexcept;

    // Runs one canonical statement with named parameters. Returns the rows it yields, at most
    // rowLimit of them when given. source names the operation in errors ("Database.Execute").
    SqlResult Run(const QString& statement, const Params& params, const QString& source,
                  std::optional<std::size_t> rowLimit = std::nullopt);
    // For bulk writes: runs one canonical statement whose values are bound in order to its "?"
    // markers (a multi-row INSERT), kept prepared like the statements of Run.
    void RunPositional(const QString& statement, const QVariantList& values, const QString& source);
    // Runs one canonical query and returns its rows as a cursor that reads them a page at a
    // time (see SqlCursor), for results too large to hold. Goes through the dialect, the log,
    // the statement observer and FailStatement like Run.
    std::unique_ptr<SqlCursor> OpenCursor(const QString& statement, const Params& params,
                                          const QString& source);
    // Told of every statement this object runs, as the backend gets it (after translation),
    // with the operation that runs it; bound values are not given. For showing a user the SQL
    // of a search. An empty function stops it. Returns the observer it replaces (see
    // StatementObserverScope, which puts that one back).
    using StatementObserver = std::function<void(const QString& source, const QString& sql)>;
    StatementObserver SetStatementObserver(StatementObserver observer);
    // Runs backend-native SQL as it is: no translation, no parameters (schema statements).
    void ExecuteNative(const QString& statement, const QString& source);

    // IQVUnknown
    QString TypeName() const override;

    // IQVDatabase
    int32_t DatabaseKind() const override;
    std::shared_ptr<IQVConnection> Connection() override;
    // 0: "%" (any run of characters); 1: "_" (one character).
    QString WildcardText(int32_t which) const override;
    QString SqlLiteral(const QVariant& value, bool pattern) const override;
    QString TableAlias(const QString& alias) const override;
    QString IsNullTest(const QString& column) const override;
    QString ParameterMarker(const QString& name) const override;
    QVariant DatabaseValue(const QVariant& value) const override;
    QString LowerCaseFunction() const override;
    QString AuditTablePrefix() const override;
    void Execute(const QString& statement, const Params& params = {}) override;
    std::shared_ptr<IQVCommand> NewCommand() override;
    void ExecuteCommand(IQVCommand& command) override;
    // lockType 3 on "SELECT * FROM table WHERE ..." gives an updatable recordset.
    std::shared_ptr<IQVRecordset> OpenRecordset(const QString& statement, int32_t cursorType,
                                                int32_t lockType, int32_t options) override;
    std::shared_ptr<IQVRecordset> OpenParameterRecordset(const QString& statement,
                                                         const Params& params) override;
    QVariant QueryValue(const QString& statement) override;
    QVariant ParameterQueryValue(const QString& statement, const Params& params) override;

    // IQVConnection. Transactions do not nest: BeginTrans inside one raises Error. On SQLite a
    // transaction takes the write lock when it begins (BEGIN IMMEDIATE), waiting up to the busy
    // timeout for another connection's: two writers never deadlock on a lock upgrade.
    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    bool InTransaction() const override;
    // On SQLite outside a transaction: see SqliteHitListWrite (the write lock only for putting
    // the rows in place). Otherwise one transaction, as IQVConnection's.
    void WriteHitList(int32_t sessionKey, const std::function<void()>& write) override;
    // The same, where write does not read the session's previous rows.
    void ReplaceHitList(int32_t sessionKey, const std::function<void()>& write) override;
    // Notes the rows the last statement affected as the session's list, for TakeWrittenHits.
    void HitListInserted(int32_t sessionKey, bool sections) override;
    // SQLite: a transaction that takes no lock until it writes to the notebook (BEGIN), for
    // reading one snapshot; CommitTrans and RollbackTrans end it. PostgreSQL: as BeginTrans.
    void BeginReadTrans();
    // Names the open write transaction in the log line of its write lock (see DbLogging).
    void SetWritePurpose(const QString& purpose);

private:
    Database();
    // Connects (SqliteConnector, PostgresConnector) and makes the scratch hit list.
    void Connect(const ConnectionSettings& settings);
    // A statement about to run: logged, counted (raising the injected failure when it is the
    // one, see FailStatement and StatementFaults) and shown to the statement observer.
    void Announce(const QString& source, const QString& sql);
    // Counts a statement about to run: raises when the connection's work was interrupted, or
    // the injected failure when it is the one (StatementFaults).
    void CountStatement(const QString& source, const QString& sql);
    // Logs the driver's error with the statement and raises it (DriverError).
    [[noreturn]] void ThrowFailure(const QString& source, const QSqlError& driverError,
                                   const QString& sql) const;
    // The driver's error as SqlError::FromStatement says it for this connection.
    Error DriverError(const QString& source, const QSqlError& error) const;
    // Tells every transaction observer; an observer's error is dropped. Never throws.
    void NotifyTransactionEnd(bool committed) noexcept;
    // Runs the hit-list note (SetHitListNote) for sessionKey, if there is one.
    void NoteHitList(int32_t sessionKey);
    // WriteHitList and ReplaceHitList: previousRead says whether write reads the session's rows.
    void WriteSessionHits(int32_t sessionKey, const std::function<void()>& write,
                          bool previousRead);
    // Runs BEGIN IMMEDIATE, COMMIT (SQLite): announced like any statement.
    void RunTransactionStatement(const QString& statement, const QString& source);
    // BeginTrans (readFirst false) and BeginReadTrans (true).
    void Begin(bool readFirst);
    // SQLite: logs how long the write transaction that just ended held the write lock.
    void WriteLockReleased();
    // Run's steps, with the values bound by bind (the statement as the backend gets it).
    SqlResult RunBound(const QString& statement, bool hasParams,
                       const std::function<void(QSqlQuery&, const QString&)>& bind,
                       const QString& source, std::optional<std::size_t> rowLimit);
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace qvsearch::host
