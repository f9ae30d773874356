#include "host/db/Database.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>

#include "host/db/ConnInfo.h"
#include "host/db/DbLogging.h"
#include "host/db/KeySpaces.h"
#include "host/db/SchemaInstaller.h"
#include "host/db/SqlCommand.h"
#include "host/db/SqlError.h"
#include "host/db/SqlRecordset.h"
#include "host/db/SqliteFunctions.h"
#include "host/db/WriteTransaction.h"

namespace qvsearch::host {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

Error Failure(const QString& source, const QString& description) {
    return {Error::kObjectError, source, description};
}

bool IsIdentifier(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

void RequireIdentifier(const QString& source, const QString& name) {
    if (!IsIdentifier(name)) {
        throw Failure(source, QStringLiteral("\"%1\" is not a plain SQL name").arg(name));
    }
}

// A zone-free or zoned date-time as the UTC calendar value the database stores, whole seconds.
QDateTime ToUtc(const QDateTime& value) {
    const QDateTime utc = value.timeSpec() == Qt::UTC ? value : value.toUTC();
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()),
                     Qt::UTC);
}

// A value as it is bound to a statement: Booleans as 0/1, date-times as the stored UTC text
// (PostgreSQL takes that text wherever a TIMESTAMP is expected).
QVariant BindValue(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            if (!dateTime.isValid()) return QVariant();
            return ToUtc(dateTime).toString(kDateFormat);
        }
        case QMetaType::QDate:
            return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC).toString(kDateFormat);
        default:
            return value;
    }
}

QString MarkerName(const QString& name) {
    return name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
}

// Whether the statement holds the placeholder (":name" not followed by a name character).
bool HasPlaceholder(const QString& sql, const QString& marker) {
    qsizetype from = 0;
    while (true) {
        const qsizetype at = sql.indexOf(marker, from);
        if (at < 0) return false;
        const qsizetype end = at + marker.size();
        if (end >= sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_'))) {
            return true;
        }
        from = end;
    }
}

// Queries and data changes; anything else (schema statements above all) may change what a
// prepared statement refers to.
bool IsQueryOrChange(const QString& sql) {
    static const QRegularExpression query(
        QStringLiteral("^\\s*(\\(|SELECT\\b|INSERT\\b|UPDATE\\b|DELETE\\b|WITH\\b|VALUES\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return query.match(sql).hasMatch();
}

// Whether a query or data change is kept prepared after it ran. PostgreSQL prepares only those
// (Qt's driver prepares with the SQL PREPARE), and there a statement without parameters runs in
// one round trip unprepared, which a first PREPARE would make three.
bool KeepsPrepared(Backend backend, bool hasParams) {
    return hasParams || backend == Backend::kSqlite;
}

// How many statements a connection keeps prepared; past that it forgets them all and starts
// again (the statements of searches with new criteria are one-offs).
constexpr std::size_t kPreparedLimit = 64;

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
    // Statements kept prepared, by their text as the backend gets it. A search runs the same
    // statements every time (the form's sections, the scratch table, the session's hits), and a
    // statement prepared afresh costs SQLite a compilation and PostgreSQL a parse, a plan and two
    // more round trips (prepare, deallocate). A statement in use is taken out, so a statement
    // run while the same text runs gets its own.
    std::map<QString, std::unique_ptr<QSqlQuery>> prepared;
    std::map<QString, QString> translations;
    std::unique_ptr<ConnectionLocks> locks;
    std::function<void()> transactionStart;
    // Statements run since FailStatement was last called, and the one to fail (0: none).
    int64_t statementsRun = 0;
    int64_t failAt = 0;

    std::unique_ptr<QSqlQuery> TakePrepared(const QString& sql) {
        const auto found = prepared.find(sql);
        if (found == prepared.end()) return nullptr;
        std::unique_ptr<QSqlQuery> query = std::move(found->second);
        prepared.erase(found);
        return query;
    }

    // The statement as the backend gets it. Statements are run again and again (bulk writes
    // above all) and their translation never changes, so it is remembered.
    QString Translated(const QString& statement) {
        const auto found = translations.find(statement);
        if (found != translations.end()) return found->second;
        if (translations.size() >= kPreparedLimit) translations.clear();
        return translations.emplace(statement, dialect.Translate(statement)).first->second;
    }

    void KeepPrepared(const QString& sql, std::unique_ptr<QSqlQuery> query) {
        if (prepared.size() >= kPreparedLimit) prepared.clear();
        prepared.emplace(sql, std::move(query));
    }
};

Database::Database() : mImpl(std::make_unique<Impl>()) {}

Database::~Database() {
    mImpl->locks.reset();
    mImpl->prepared.clear();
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
    mImpl->connectionName =
        QStringLiteral("qvsearch.db.%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
    if (settings.backend == Backend::kSqlite) {
        ConnectSqlite(settings, source);
    } else {
        ConnectPostgres(settings, source);
    }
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

void Database::ConnectSqlite(const ConnectionSettings& settings, const QString& source) {
    if (settings.sqlitePath.isEmpty())
        throw Failure(source, QStringLiteral("no SQLite file given"));
    if (settings.mustExist && !QFileInfo::exists(settings.sqlitePath)) {
        throw Failure(source,
                      QStringLiteral("notebook file not found: %1").arg(settings.sqlitePath));
    }
    mImpl->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mImpl->connectionName);
    mImpl->db.setDatabaseName(settings.sqlitePath);
    // A connection that finds the notebook locked by another writer waits for it this long.
    mImpl->db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(0, settings.busyTimeoutMs)));
    if (!mImpl->db.open()) {
        const Error cause = SqlError::FromDriver(source, mImpl->db.lastError());
        throw Failure(source, QStringLiteral("cannot open the notebook file %1: %2")
                                  .arg(settings.sqlitePath, cause.Description()));
    }
    SqliteFunctions::Register(mImpl->db, &mImpl->currentAction);
    // Readers run beside one writer in WAL mode, which the file keeps once it is set; a file
    // in memory has no journal to change. Changing the mode waits for other connections.
    if (settings.sqlitePath != QLatin1String(":memory:")) {
        const QString mode =
            Run(QStringLiteral("PRAGMA journal_mode"), {}, source, 1).Rows().at(0).at(0).toString();
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            ExecuteNative(QStringLiteral("PRAGMA journal_mode=WAL"), source);
        }
    }
    // In WAL mode a commit is durable at the next checkpoint rather than at once; the file
    // cannot be corrupted by a crash either way.
    ExecuteNative(QStringLiteral("PRAGMA synchronous=NORMAL"), source);
}

void Database::ConnectPostgres(const ConnectionSettings& settings, const QString& source) {
    ConnInfo info = ConnInfo::Parse(settings.postgresConnInfo);
    mImpl->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), mImpl->connectionName);
    mImpl->db.setHostName(info.Take(QStringLiteral("host")));
    const QString port = info.Take(QStringLiteral("port"));
    if (!port.isEmpty()) mImpl->db.setPort(port.toInt());
    mImpl->db.setDatabaseName(info.Take(QStringLiteral("dbname")));
    mImpl->db.setUserName(info.Take(QStringLiteral("user")));
    mImpl->db.setPassword(info.Take(QStringLiteral("password")));
    // QPSQL joins its options with blanks; the values are quoted as libpq wants them.
    QStringList options;
    for (const auto& [key, value] : info.GetItems()) {
        ConnInfo one;
        one.Set(key, value);
        options << one.ToString();
    }
    mImpl->db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!mImpl->db.open()) {
        const Error cause = SqlError::FromDriver(source, mImpl->db.lastError());
        throw Failure(source, QStringLiteral("cannot connect to %1: %2")
                                  .arg(settings.Describe(), cause.Description()));
    }
    // Dates are stored in UTC; string literals take backslashes as they are.
    ExecuteNative(QStringLiteral("SET TIME ZONE 'UTC'"), source);
    ExecuteNative(QStringLiteral("SET standard_conforming_strings = on"), source);
    ExecuteNative(QStringLiteral("SET client_min_messages = warning"), source);
    if (!settings.postgresSchema.isEmpty()) {
        RequireIdentifier(source, settings.postgresSchema);
        // A role without CREATE on the database may still use a schema that exists (PostgreSQL
        // checks that right before it looks whether the schema is there).
        const bool exists = Run(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname"
                                               " = :schema"),
                                {{QStringLiteral(":schema"), settings.postgresSchema}}, source, 1)
                                .Rows()
                                .at(0)
                                .at(0)
                                .toInt() > 0;
        if (!exists) {
            ExecuteNative(
                QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(settings.postgresSchema),
                source);
        }
        ExecuteNative(QStringLiteral("SET search_path TO %1").arg(settings.postgresSchema), source);
    }
    const QString folded =
        Run(QStringLiteral("SELECT lower('ÄÖÜ')"), {}, source, 1).Rows().at(0).at(0).toString();
    if (folded != QStringLiteral("äöü")) {
        throw Failure(source, QStringLiteral("the PostgreSQL database does not fold Unicode case "
                                             "(lower('ÄÖÜ') gives '%1'): create it with ENCODING "
                                             "'UTF8' and LC_CTYPE 'C.UTF-8'")
                                  .arg(folded));
    }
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

void Database::SetStatementObserver(StatementObserver observer) {
    mImpl->observer = std::move(observer);
}

std::optional<int32_t> Database::CurrentAction() const { return mImpl->currentAction; }

int32_t Database::NextKey(const QString& table, const QString& keyColumn) {
    const QString source = QStringLiteral("Database.NextKey");
    RequireIdentifier(source, table);
    RequireIdentifier(source, keyColumn);
    return KeySpaces::Next(*this, table);
}

void Database::AdvanceKeys() { KeySpaces::Advance(*this); }

ConnectionLocks& Database::Locks() {
    if (!mImpl->locks) mImpl->locks = std::make_unique<ConnectionLocks>(*this);
    return *mImpl->locks;
}

void Database::SetTransactionStart(std::function<void()> start) {
    mImpl->transactionStart = std::move(start);
}

int64_t Database::FailStatement(int64_t count) {
    const int64_t ran = mImpl->statementsRun;
    mImpl->statementsRun = 0;
    mImpl->failAt = count;
    return ran;
}

void Database::CountStatement(const QString& source, const QString& sql) {
    ++mImpl->statementsRun;
    if (mImpl->failAt > 0 && mImpl->statementsRun == mImpl->failAt) {
        mImpl->failAt = 0;
        qCWarning(lcHostDb).noquote() << source << "made to fail:" << sql;
        throw Error(
            Error::kObjectError, source,
            QStringLiteral("[qv-fault] statement %1 was made to fail").arg(mImpl->statementsRun));
    }
}

Error Database::DriverError(const QString& source, const QSqlError& error) const {
    Error failure = SqlError::FromDriver(source, error);
    // SQLITE_BUSY after the busy timeout: say what it means and what to do.
    if (GetBackend() == Backend::kSqlite && error.nativeErrorCode() == QLatin1String("5")) {
        failure =
            Error(failure.Number(), source,
                  QStringLiteral("[5] the notebook is busy: another program has been "
                                 "writing to it for more than %1 seconds (database is "
                                 "locked); try again when it has finished")
                      .arg(QString::number(std::max(0, mImpl->settings.busyTimeoutMs) / 1000.0)));
    }
    return failure;
}

SqlResult Database::Run(const QString& statement, const Params& params, const QString& source,
                        std::optional<std::size_t> rowLimit) {
    return RunBound(
        statement, !params.empty(),
        [&params](QSqlQuery& query, const QString& sql) {
            for (const auto& [name, value] : params) {
                const QString marker = MarkerName(name);
                if (HasPlaceholder(sql, marker)) query.bindValue(marker, BindValue(value));
            }
        },
        source, rowLimit);
}

void Database::RunPositional(const QString& statement, const QVariantList& values,
                             const QString& source) {
    RunBound(
        statement, !values.isEmpty(),
        [&values](QSqlQuery& query, const QString&) {
            for (qsizetype position = 0; position < values.size(); ++position) {
                query.bindValue(static_cast<int>(position), BindValue(values.at(position)));
            }
        },
        source, 0);
}

SqlResult Database::RunBound(const QString& statement, bool hasParams,
                             const std::function<void(QSqlQuery&, const QString&)>& bind,
                             const QString& source, std::optional<std::size_t> rowLimit) {
    const QString sql = mImpl->Translated(statement);
    qCDebug(lcHostDb).noquote() << source << sql;
    CountStatement(source, sql);
    if (mImpl->observer) mImpl->observer(source, sql);
    const bool queryOrChange = IsQueryOrChange(sql);
    if (!queryOrChange) mImpl->prepared.clear();
    const bool keep = queryOrChange && KeepsPrepared(GetBackend(), hasParams);
    // Kept statements and statements with parameters are prepared, then bound and run.
    const bool prepares = keep || hasParams;
    std::unique_ptr<QSqlQuery> query = keep ? mImpl->TakePrepared(sql) : nullptr;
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
    if (!ok) {
        const Error error = DriverError(source, query->lastError());
        qCWarning(lcHostDb).noquote() << source << "failed:" << error.Description() << "in:" << sql;
        throw error;
    }
    SqlResult result = SqlResult::Read(*query, GetBackend(), rowLimit);
    if (keep) {
        // Closes the statement's cursor (SQLite resets it) so that nothing stays open on the
        // connection; the statement stays prepared.
        query->finish();
        mImpl->KeepPrepared(sql, std::move(query));
    }
    return result;
}

std::unique_ptr<SqlCursor> Database::OpenCursor(const QString& statement, const Params& params,
                                                const QString& source) {
    const QString sql = mImpl->dialect.Translate(statement);
    qCDebug(lcHostDb).noquote() << source << sql;
    CountStatement(source, sql);
    if (mImpl->observer) mImpl->observer(source, sql);
    auto query = std::make_unique<QSqlQuery>(mImpl->db);
    query->setForwardOnly(true);  // rows stream from the database one page at a time
    bool ok = query->prepare(sql);
    if (ok) {
        for (const auto& [name, value] : params) {
            const QString marker = MarkerName(name);
            if (HasPlaceholder(sql, marker)) query->bindValue(marker, BindValue(value));
        }
        ok = query->exec();
    }
    if (!ok) {
        const Error error = DriverError(source, query->lastError());
        qCWarning(lcHostDb).noquote() << source << "failed:" << error.Description() << "in:" << sql;
        throw error;
    }
    return std::make_unique<SqlCursor>(std::move(query), GetBackend());
}

void Database::ExecuteNative(const QString& statement, const QString& source) {
    qCDebug(lcHostDb).noquote() << source << statement;
    CountStatement(source, statement);
    mImpl->prepared.clear();
    if (mImpl->observer) mImpl->observer(source, statement);
    QSqlQuery query(mImpl->db);
    if (!query.exec(statement)) {
        const Error error = DriverError(source, query.lastError());
        qCWarning(lcHostDb).noquote()
            << source << "failed:" << error.Description() << "in:" << statement;
        throw error;
    }
}

QStringList Database::PrimaryKeyColumns(const QString& table) {
    const QString source = QStringLiteral("Database.PrimaryKeyColumns");
    RequireIdentifier(source, table);
    QStringList columns;
    if (GetBackend() == Backend::kSqlite) {
        const SqlResult result =
            Run(QStringLiteral("PRAGMA table_info(%1)").arg(table), {}, source);
        const int name = result.ColumnIndex(QStringLiteral("name")).value_or(1);
        const int pk = result.ColumnIndex(QStringLiteral("pk")).value_or(5);
        std::vector<std::pair<int, QString>> keyed;
        for (const SqlResult::Row& row : result.Rows()) {
            const int position = row[static_cast<std::size_t>(pk)].toInt();
            if (position > 0) {
                keyed.emplace_back(position, row[static_cast<std::size_t>(name)].toString());
            }
        }
        std::sort(keyed.begin(), keyed.end());
        for (const auto& entry : keyed) columns << entry.second.toLower();
    } else {
        const SqlResult result =
            Run(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a"
                               " ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey)"
                               " WHERE i.indrelid = to_regclass(:tableName) AND i.indisprimary"
                               " ORDER BY array_position(CAST(i.indkey AS int2[]), a.attnum)"),
                {{QStringLiteral(":tableName"), table}}, source);
        for (const SqlResult::Row& row : result.Rows()) columns << row[0].toString();
    }
    return columns;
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
    if (!value.isValid() || value.isNull()) return QStringLiteral("NULL");
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return value.toString();
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(value.toDouble(), 'g', 17);
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const QString text = BindValue(value).toString();
            if (text.isEmpty()) return QStringLiteral("NULL");
            return GetBackend() == Backend::kPostgres
                       ? QStringLiteral("TIMESTAMP '") + text + QLatin1Char('\'')
                       : QLatin1Char('\'') + text + QLatin1Char('\'');
        }
        default: {
            QString text = value.toString();
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            return QLatin1Char('\'') + text + QLatin1Char('\'');
        }
    }
}

QString Database::TableAlias(const QString& alias) const { return alias; }

QString Database::IsNullTest(const QString& column) const {
    return column + QStringLiteral(" IS NULL");
}

QString Database::ParameterMarker(const QString& name) const { return MarkerName(name); }

QVariant Database::DatabaseValue(const QVariant& value) const {
    if (!value.isValid() || value.isNull()) return QVariant();
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::QDateTime) return ToUtc(value.toDateTime());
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
    qCDebug(lcHostDb).noquote() << source << statement;
    if (mImpl->observer) mImpl->observer(source, statement);
    QSqlQuery query(mImpl->db);
    if (!query.exec(statement)) throw DriverError(source, query.lastError());
}

void Database::BeginTrans() {
    const QString source = QStringLiteral("Database.BeginTrans");
    if (mImpl->inTransaction) {
        throw Failure(source, QStringLiteral("a transaction is already open on this connection"));
    }
    if (GetBackend() == Backend::kSqlite) {
        CountStatement(source, QStringLiteral("BEGIN IMMEDIATE"));
        // Qt's transaction() begins a deferred transaction, whose first write may find another
        // writer and fail at once whatever the timeout; this one waits for the write lock first.
        RunTransactionStatement(QStringLiteral("BEGIN IMMEDIATE"), source);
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
    CountStatement(source, QStringLiteral("COMMIT"));
    if (GetBackend() == Backend::kSqlite) {
        RunTransactionStatement(QStringLiteral("COMMIT"), source);
    } else if (!mImpl->db.commit()) {
        throw DriverError(source, mImpl->db.lastError());
    }
    mImpl->inTransaction = false;
    mImpl->actionInTransaction = false;
}

void Database::RollbackTrans() {
    const QString source = QStringLiteral("Database.RollbackTrans");
    if (!mImpl->inTransaction) {
        throw Failure(source, QStringLiteral("no transaction is open on this connection"));
    }
    mImpl->inTransaction = false;
    // An action begun in the transaction lost its version row: it ends with it.
    if (mImpl->actionInTransaction) mImpl->currentAction.reset();
    mImpl->actionInTransaction = false;
    if (GetBackend() == Backend::kSqlite) {
        // SQLite may have rolled back already (a full disk, an interrupted statement); then
        // there is nothing left to undo.
        QSqlQuery query(mImpl->db);
        if (!query.exec(QStringLiteral("ROLLBACK")) &&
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

}  // namespace qvsearch::host
