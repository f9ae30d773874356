#include "host/db/Database.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <utility>

#include "host/db/DbLogging.h"
#include "host/db/KeySpaces.h"
#include "host/db/PostgresConnector.h"
#include "host/db/SchemaInstaller.h"
#include "host/db/SqlCommand.h"
#include "host/db/SqlError.h"
#include "host/db/SqlRecordset.h"
#include "host/db/SqlValues.h"
#include "host/db/SqliteConnector.h"
#include "host/db/SqliteHitListWrite.h"
#include "host/db/StatementCache.h"
#include "host/db/StatementFaults.h"
#include "host/db/StatementInterrupt.h"
#include "host/db/StatementObserverScope.h"
#include "host/db/WriteTransaction.h"

namespace qvsearch::host {

namespace {

Error Failure(const QString& source, const QString& description) {
    return {Error::kObjectError, source, description};
}

// Binds the named parameters the statement sql holds; the others are left out.
void BindNamed(QSqlQuery& query, const QString& sql, const Params& params) {
    for (const auto& [name, value] : params) {
        const QString marker = SqlValues::MarkerName(name);
        if (SqlValues::HasPlaceholder(sql, marker))
            query.bindValue(marker, SqlValues::Bound(value));
    }
}

}  // namespace

struct Database::Impl {
    ConnectionSettings settings;
    SqlDialect dialect{Backend::kSqlite};
    QString connectionName;
    QSqlDatabase db;
    // The open action; its address is handed to SQLite's qv_current_action().
    std::optional<int32_t> currentAction;
    bool inTransaction = false;
    // The open action was begun inside the open transaction (its version row goes with it).
    bool actionInTransaction = false;
    StatementObserver observer;
    // Created when the connection's backend is known.
    std::unique_ptr<StatementCache> statements;
    std::unique_ptr<ConnectionLocks> locks;
    std::function<void()> transactionStart;
    HitListNote hitListNote;
    // Made once the connection is open; lets another thread stop its work.
    std::unique_ptr<StatementInterrupt> interrupt;
    StatementFaults faults;
    std::map<int, TransactionObserver> transactionObservers;  // by id
    int lastObserverId = 0;
    // SQLite: running while this connection's transaction holds the notebook's write lock.
    QElapsedTimer writeLock;
    // What the open write transaction is for, in its write lock's log line.
    QString writePurpose;
    // Rows changed by the last statement Run ran (-1 for a query).
    int64_t lastRowsAffected = -1;
    // Inside a hit-list write that may tell its list's size: what it told, and once it has
    // committed, what TakeWrittenHits gives.
    bool hearsWrittenHits = false;
    std::optional<WrittenHits> toldHits;
    std::optional<WrittenHits> writtenHits;
};

Database::Database() : mImpl(std::make_unique<Impl>()) {}

Database::~Database() {
    mImpl->locks.reset();
    mImpl->interrupt.reset();
    if (mImpl->statements) mImpl->statements->Forget();
    if (mImpl->db.isValid()) {
        if (mImpl->inTransaction) mImpl->db.rollback();
        mImpl->db.close();
    }
    mImpl->db = QSqlDatabase();
    if (!mImpl->connectionName.isEmpty()) QSqlDatabase::removeDatabase(mImpl->connectionName);
}

std::shared_ptr<Database> Database::Open(const ConnectionSettings& settings) {
    std::shared_ptr<Database> database(new Database());
    database->Connect(settings);
    return database;
}

void Database::Connect(const ConnectionSettings& settings) {
    const QString source = QStringLiteral("Database.Open");
    if (settings.databaseKind != kDatabaseKindSetOperators &&
        settings.databaseKind != kDatabaseKindSubqueries) {
        throw Failure(source, QStringLiteral("database kind %1 is not supported: use 1 (set "
                                             "operators) or 2 (subqueries)")
                                  .arg(settings.databaseKind));
    }
    mImpl->settings = settings;
    mImpl->dialect = SqlDialect(settings.backend);
    mImpl->statements = std::make_unique<StatementCache>(settings.backend);
    mImpl->connectionName =
        QStringLiteral("qvsearch.db.%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
    if (settings.backend == Backend::kSqlite) {
        mImpl->db = SqliteConnector::Open(settings, mImpl->connectionName, source);
        SqliteConnector::SetUp(*this, &mImpl->currentAction, source);
    } else {
        mImpl->db = PostgresConnector::Open(settings, mImpl->connectionName, source);
        PostgresConnector::SetUp(*this, source);
    }
    mImpl->interrupt = std::make_unique<StatementInterrupt>(mImpl->db, settings.backend);
    // The scratch hit list is private to the connection, and a search uses it only inside its
    // own transaction. PostgreSQL never vacuums a temporary table: the rows a search deletes
    // would stay as dead rows that every later DELETE and scan of the connection reads again
    // (milliseconds per statement after a search that moved thousands of hits). There the
    // table is emptied by truncation when a transaction commits.
    ExecuteNative(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS eln_hit_lists_2 ("
                       "session_key INTEGER NOT NULL, "
                       "collection_key INTEGER NOT NULL, "
                       "section_key INTEGER)") +
            (settings.backend == Backend::kPostgres ? QStringLiteral(" ON COMMIT DELETE ROWS")
                                                    : QString()),
        source);
}

const ConnectionSettings& Database::Settings() const { return mImpl->settings; }
Backend Database::GetBackend() const { return mImpl->settings.backend; }
const SqlDialect& Database::Dialect() const { return mImpl->dialect; }
QSqlDatabase& Database::QtDatabase() { return mImpl->db; }

void Database::EnsureSchema() { SchemaInstaller(*this).Upgrade(SchemaInstaller::kLatestVersion); }

int32_t Database::SchemaVersion() { return SchemaInstaller(*this).InstalledVersion(); }

int32_t Database::BeginAction(int32_t collectionKey, int32_t userKey, const QString& description) {
    const QString source = QStringLiteral("Database.BeginAction");
    if (mImpl->currentAction) {
        throw Failure(source, QStringLiteral("action %1 is still open: actions do not nest")
                                  .arg(*mImpl->currentAction));
    }
    // Outside a transaction the version row is a write of its own (a host writes it inside the
    // transaction of the action's changes).
    WriteTransaction transaction(*this);
    const int32_t key = NextKey(QStringLiteral("qva_versions"), QStringLiteral("primary_key"));
    Run(QStringLiteral("INSERT INTO qva_versions(primary_key, collection_key, action_date, "
                       "user_key, description, annotation_required) "
                       "VALUES(:key, :collectionKey, :actionDate, :userKey, :description, 0)"),
        {{QStringLiteral(":key"), key},
         {QStringLiteral(":collectionKey"), collectionKey},
         {QStringLiteral(":actionDate"), QDateTime::currentDateTimeUtc()},
         {QStringLiteral(":userKey"), userKey},
         {QStringLiteral(":description"), description}},
        source);
    transaction.Commit();
    if (GetBackend() == Backend::kPostgres) {
        Run(QStringLiteral("SELECT set_config('qvsearch.action_key', :key, false)"),
            {{QStringLiteral(":key"), QString::number(key)}}, source);
    }
    mImpl->currentAction = key;
    mImpl->actionInTransaction = mImpl->inTransaction;
    return key;
}

void Database::EndAction() {
    if (!mImpl->currentAction) return;
    mImpl->currentAction.reset();
    mImpl->actionInTransaction = false;
    if (GetBackend() == Backend::kPostgres) {
        Run(QStringLiteral("SELECT set_config('qvsearch.action_key', '', false)"), {},
            QStringLiteral("Database.EndAction"));
    }
}

Database::StatementObserver Database::SetStatementObserver(StatementObserver observer) {
    return std::exchange(mImpl->observer, std::move(observer));
}

std::optional<int32_t> Database::CurrentAction() const { return mImpl->currentAction; }

int32_t Database::NextKey(const QString& table, const QString& keyColumn) {
    const QString source = QStringLiteral("Database.NextKey");
    SqlValues::RequireIdentifier(source, table);
    SqlValues::RequireIdentifier(source, keyColumn);
    return KeySpaces::Next(*this, table);
}

void Database::AdvanceKeys() { KeySpaces::Advance(*this); }

ConnectionLocks& Database::Locks() {
    if (!mImpl->locks) mImpl->locks = std::make_unique<ConnectionLocks>(*this);
    return *mImpl->locks;
}

Database::HitListNote Database::SetHitListNote(HitListNote note) {
    return std::exchange(mImpl->hitListNote, std::move(note));
}

void Database::NoteHitList(int32_t sessionKey) {
    if (!mImpl->hitListNote) return;
    const StatementObserverScope hidden(*this, StatementObserver());
    mImpl->hitListNote(sessionKey);
}

void Database::SetTransactionStart(std::function<void()> start) {
    mImpl->transactionStart = std::move(start);
}

int Database::AddTransactionObserver(TransactionObserver observer) {
    const int id = ++mImpl->lastObserverId;
    mImpl->transactionObservers.emplace(id, std::move(observer));
    return id;
}

void Database::RemoveTransactionObserver(int id) noexcept { mImpl->transactionObservers.erase(id); }

void Database::NotifyTransactionEnd(bool committed) noexcept {
    // A copy: an observer may remove itself or another.
    const std::map<int, TransactionObserver> observers = mImpl->transactionObservers;
    for (const auto& [id, observer] : observers) {
        try {
            observer(committed);
        } catch (...) {
            // The transaction has ended whatever an observer makes of it.
        }
    }
}

int64_t Database::FailStatement(int64_t count) { return mImpl->faults.FailAt(count); }

void Database::Announce(const QString& source, const QString& sql) {
    qCDebug(lcHostDb).noquote() << source << sql;
    CountStatement(source, sql);
    if (mImpl->observer) mImpl->observer(source, sql);
}

void Database::ThrowFailure(const QString& source, const QSqlError& driverError,
                            const QString& sql) const {
    const Error error = DriverError(source, driverError);
    qCWarning(lcHostDb).noquote() << source << "failed:" << error.Description() << "in:" << sql;
    throw error;
}

void Database::Interrupt() noexcept {
    if (mImpl->interrupt) mImpl->interrupt->Request();
}

void Database::ClearInterrupt() noexcept {
    if (mImpl->interrupt) mImpl->interrupt->Clear();
}

bool Database::Interrupted() const noexcept {
    return mImpl->interrupt && mImpl->interrupt->Requested();
}

void Database::CountStatement(const QString& source, const QString& sql) {
    if (Interrupted()) {
        throw Error(Error::kObjectError, source, QStringLiteral("the work was interrupted"));
    }
    mImpl->faults.Count(source, sql);
}

Error Database::DriverError(const QString& source, const QSqlError& error) const {
    return SqlError::FromStatement(source, error, mImpl->settings);
}

SqlResult Database::Run(const QString& statement, const Params& params, const QString& source,
                        std::optional<std::size_t> rowLimit) {
    return RunBound(
        statement, !params.empty(),
        [&params](QSqlQuery& query, const QString& sql) { BindNamed(query, sql, params); }, source,
        rowLimit);
}

void Database::RunPositional(const QString& statement, const QVariantList& values,
                             const QString& source) {
    RunBound(
        statement, !values.isEmpty(),
        [&values](QSqlQuery& query, const QString&) {
            for (qsizetype position = 0; position < values.size(); ++position) {
                query.bindValue(static_cast<int>(position), SqlValues::Bound(values.at(position)));
            }
        },
        source, 0);
}

SqlResult Database::RunBound(const QString& statement, bool hasParams,
                             const std::function<void(QSqlQuery&, const QString&)>& bind,
                             const QString& source, std::optional<std::size_t> rowLimit) {
    const QString sql = mImpl->statements->Translated(statement);
    Announce(source, sql);
    if (!StatementCache::IsQueryOrChange(sql)) mImpl->statements->Forget();
    const bool keep = mImpl->statements->Keeps(sql, hasParams);
    // Kept statements and statements with parameters are prepared, then bound and run.
    const bool prepares = keep || hasParams;
    std::unique_ptr<QSqlQuery> query = keep ? mImpl->statements->Take(sql) : nullptr;
    bool ok = false;
    if (query) {
        // Values of an earlier run must not stand in for a parameter this run leaves out.
        const qsizetype count = query->boundValues().size();
        for (qsizetype position = 0; position < count; ++position) {
            query->bindValue(static_cast<int>(position), QVariant());
        }
        ok = true;
    } else {
        query = std::make_unique<QSqlQuery>(mImpl->db);
        query->setForwardOnly(true);
        ok = prepares ? query->prepare(sql) : query->exec(sql);
    }
    if (ok && prepares) {
        bind(*query, sql);
        ok = query->exec();
    }
    if (!ok) ThrowFailure(source, query->lastError(), sql);
    SqlResult result = SqlResult::Read(*query, GetBackend(), rowLimit);
    mImpl->lastRowsAffected = result.RowsAffected();
    if (keep) {
        // Closes the statement's cursor (SQLite resets it) so that nothing stays open on the
        // connection; the statement stays prepared.
        query->finish();
        mImpl->statements->Keep(sql, std::move(query));
    }
    return result;
}

std::unique_ptr<SqlCursor> Database::OpenCursor(const QString& statement, const Params& params,
                                                const QString& source) {
    const QString sql = mImpl->statements->Translated(statement);
    Announce(source, sql);
    auto query = std::make_unique<QSqlQuery>(mImpl->db);
    query->setForwardOnly(true);  // rows stream from the database one page at a time
    bool ok = query->prepare(sql);
    if (ok) {
        BindNamed(*query, sql, params);
        ok = query->exec();
    }
    if (!ok) ThrowFailure(source, query->lastError(), sql);
    return std::make_unique<SqlCursor>(std::move(query), GetBackend());
}

void Database::ExecuteNative(const QString& statement, const QString& source) {
    Announce(source, statement);
    if (mImpl->statements) mImpl->statements->Forget();
    QSqlQuery query(mImpl->db);
    if (!query.exec(statement)) ThrowFailure(source, query.lastError(), statement);
}

QString Database::TypeName() const { return QStringLiteral("Database"); }

int32_t Database::DatabaseKind() const { return mImpl->settings.databaseKind; }

std::shared_ptr<IQVConnection> Database::Connection() { return shared_from_this(); }

QString Database::WildcardText(int32_t which) const {
    if (which == 0) return QStringLiteral("%");
    if (which == 1) return QStringLiteral("_");
    throw Failure(QStringLiteral("Database.WildcardText"),
                  QStringLiteral("no wildcard number %1").arg(which));
}

QString Database::SqlLiteral(const QVariant& value, bool /*pattern*/) const {
    // Patterns need nothing of their own: LIKE has no escape character on either backend (the
    // dialect adds ESCAPE '' on PostgreSQL), so only quotes are doubled.
    return SqlValues::Literal(value, GetBackend());
}

QString Database::TableAlias(const QString& alias) const { return alias; }

QString Database::IsNullTest(const QString& column) const {
    return column + QStringLiteral(" IS NULL");
}

QString Database::ParameterMarker(const QString& name) const { return SqlValues::MarkerName(name); }

QVariant Database::DatabaseValue(const QVariant& value) const {
    if (!value.isValid() || value.isNull()) return QVariant();
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::QDateTime) return SqlValues::ToUtc(value.toDateTime());
    return value;
}

QString Database::LowerCaseFunction() const { return QStringLiteral("LOWER"); }

QString Database::AuditTablePrefix() const { return QString(); }

void Database::Execute(const QString& statement, const Params& params) {
    Run(statement, params, QStringLiteral("Database.Execute"));
}

std::shared_ptr<IQVCommand> Database::NewCommand() { return std::make_shared<SqlCommand>(); }

void Database::ExecuteCommand(IQVCommand& command) {
    Run(command.CommandText(), command.Parameters(), QStringLiteral("Database.ExecuteCommand"));
}

std::shared_ptr<IQVRecordset> Database::OpenRecordset(const QString& statement,
                                                      int32_t /*cursorType*/, int32_t lockType,
                                                      int32_t /*options*/) {
    return SqlRecordset::Open(shared_from_this(), statement, {}, lockType,
                              QStringLiteral("Database.OpenRecordset"));
}

std::shared_ptr<IQVRecordset> Database::OpenParameterRecordset(const QString& statement,
                                                               const Params& params) {
    return SqlRecordset::Open(shared_from_this(), statement, params, SqlRecordset::kReadOnly,
                              QStringLiteral("Database.OpenParameterRecordset"));
}

QVariant Database::QueryValue(const QString& statement) {
    const SqlResult result = Run(statement, {}, QStringLiteral("Database.QueryValue"), 1);
    if (result.Rows().empty() || result.Rows()[0].empty()) return QVariant();
    return result.Rows()[0][0];
}

QVariant Database::ParameterQueryValue(const QString& statement, const Params& params) {
    const SqlResult result =
        Run(statement, params, QStringLiteral("Database.ParameterQueryValue"), 1);
    if (result.Rows().empty() || result.Rows()[0].empty()) return QVariant();
    return result.Rows()[0][0];
}

void Database::RunTransactionStatement(const QString& statement, const QString& source) {
    // Not ExecuteNative: beginning and ending a transaction keeps the prepared statements.
    Announce(source, statement);
    QSqlQuery query(mImpl->db);
    if (!query.exec(statement)) throw DriverError(source, query.lastError());
}

void Database::BeginTrans() { Begin(false); }

void Database::BeginReadTrans() { Begin(true); }

void Database::WriteHitList(int32_t sessionKey, const std::function<void()>& write) {
    WriteSessionHits(sessionKey, write, true);
}

void Database::ReplaceHitList(int32_t sessionKey, const std::function<void()>& write) {
    WriteSessionHits(sessionKey, write, false);
}

void Database::WriteSessionHits(int32_t sessionKey, const std::function<void()>& write,
                                bool previousRead) {
    const std::function<void()> note = [this, sessionKey] { NoteHitList(sessionKey); };
    // Whatever write told of its list is forgotten when it runs again (SQLite) or fails.
    const std::function<void()> told = [this, &write] {
        mImpl->toldHits.reset();
        write();
    };
    mImpl->writtenHits.reset();
    mImpl->toldHits.reset();
    const bool ownTransaction = !mImpl->inTransaction;
    mImpl->hearsWrittenHits = ownTransaction;
    try {
        if (GetBackend() == Backend::kSqlite && ownTransaction) {
            SqliteHitListWrite(*this, sessionKey,
                               previousRead ? SqliteHitListWrite::Previous::kRead
                                            : SqliteHitListWrite::Previous::kReplaced)
                .Run(told, note);
        } else {
            IQVConnection::WriteHitList(sessionKey, [&told, &note] {
                told();
                note();
            });
        }
    } catch (...) {
        mImpl->hearsWrittenHits = false;
        mImpl->toldHits.reset();
        throw;
    }
    mImpl->hearsWrittenHits = false;
    if (ownTransaction && mImpl->toldHits && mImpl->toldHits->sessionKey == sessionKey) {
        mImpl->writtenHits = mImpl->toldHits;
    }
    mImpl->toldHits.reset();
}

void Database::HitListInserted(int32_t sessionKey, bool sections) {
    if (!mImpl->hearsWrittenHits) return;
    if (mImpl->lastRowsAffected < 0) {
        mImpl->toldHits.reset();
        return;
    }
    mImpl->toldHits = WrittenHits{sessionKey, mImpl->lastRowsAffected, sections};
}

std::optional<Database::WrittenHits> Database::TakeWrittenHits(int32_t sessionKey) {
    std::optional<WrittenHits> hits = std::exchange(mImpl->writtenHits, std::nullopt);
    if (hits && hits->sessionKey != sessionKey) return std::nullopt;
    return hits;
}

void Database::KeepWrittenHits(const WrittenHits& hits) { mImpl->writtenHits = hits; }

void Database::Begin(bool readFirst) {
    const QString source = QStringLiteral("Database.BeginTrans");
    // A transaction of this connection may change the hit list: a size told before is stale.
    mImpl->writtenHits.reset();
    if (mImpl->inTransaction) {
        throw Failure(source, QStringLiteral("a transaction is already open on this connection"));
    }
    if (GetBackend() == Backend::kSqlite && readFirst) {
        RunTransactionStatement(QStringLiteral("BEGIN"), source);
    } else if (GetBackend() == Backend::kSqlite) {
        // Qt's transaction() begins a deferred transaction, whose first write may find another
        // writer and fail at once whatever the timeout; this one waits for the write lock first.
        RunTransactionStatement(QStringLiteral("BEGIN IMMEDIATE"), source);
        mImpl->writeLock.start();
    } else {
        CountStatement(source, QStringLiteral("BEGIN"));
        if (!mImpl->db.transaction()) throw DriverError(source, mImpl->db.lastError());
    }
    mImpl->inTransaction = true;
    if (mImpl->transactionStart) {
        try {
            mImpl->transactionStart();
        } catch (...) {
            try {
                RollbackTrans();
            } catch (const Error&) {
                // The first error is the one to report.
            }
            throw;
        }
    }
}

void Database::CommitTrans() {
    const QString source = QStringLiteral("Database.CommitTrans");
    if (!mImpl->inTransaction) {
        throw Failure(source, QStringLiteral("no transaction is open on this connection"));
    }
    if (GetBackend() == Backend::kSqlite) {
        RunTransactionStatement(QStringLiteral("COMMIT"), source);
        WriteLockReleased();
    } else {
        CountStatement(source, QStringLiteral("COMMIT"));
        if (!mImpl->db.commit()) throw DriverError(source, mImpl->db.lastError());
    }
    mImpl->inTransaction = false;
    mImpl->actionInTransaction = false;
    NotifyTransactionEnd(true);
}

void Database::RollbackTrans() {
    const QString source = QStringLiteral("Database.RollbackTrans");
    if (!mImpl->inTransaction) {
        throw Failure(source, QStringLiteral("no transaction is open on this connection"));
    }
    mImpl->inTransaction = false;
    struct Notify {
        Database& database;
        ~Notify() { database.NotifyTransactionEnd(false); }
    } notify{*this};
    // An action begun in the transaction lost its version row: it ends with it.
    if (mImpl->actionInTransaction) mImpl->currentAction.reset();
    mImpl->actionInTransaction = false;
    if (GetBackend() == Backend::kSqlite) {
        // SQLite may have rolled back already (a full disk, an interrupted statement); then
        // there is nothing left to undo.
        QSqlQuery query(mImpl->db);
        const bool rolledBack = query.exec(QStringLiteral("ROLLBACK"));
        WriteLockReleased();
        if (!rolledBack &&
            !query.lastError().databaseText().contains(QLatin1String("no transaction"))) {
            throw DriverError(source, query.lastError());
        }
        return;
    }
    if (!mImpl->db.rollback()) throw DriverError(source, mImpl->db.lastError());
    // PostgreSQL undid the settings made in the transaction: set the action key again.
    Run(QStringLiteral("SELECT set_config('qvsearch.action_key', :key, false)"),
        {{QStringLiteral(":key"), mImpl->currentAction ? QString::number(*mImpl->currentAction)
                                                       : QString(QLatin1String(""))}},
        source);
}

bool Database::InTransaction() const { return mImpl->inTransaction; }

void Database::SetWritePurpose(const QString& purpose) { mImpl->writePurpose = purpose; }

void Database::WriteLockReleased() {
    if (!mImpl->writeLock.isValid()) return;
    qCInfo(lcHostDbWriteLock).noquote()
        << QStringLiteral("write lock held %1 ms by %2")
               .arg(static_cast<double>(mImpl->writeLock.nsecsElapsed()) / 1e6, 0, 'f', 3)
               .arg(mImpl->writePurpose.isEmpty() ? QStringLiteral("a write")
                                                  : mImpl->writePurpose);
    mImpl->writeLock.invalidate();
    mImpl->writePurpose.clear();
}

}  // namespace qvsearch::host
