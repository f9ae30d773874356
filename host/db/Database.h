#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QSqlDatabase>
#include <QString>

#include "host/db/SqlDialect.h"
#include "qvsearch/IQVDatabase.h"

namespace qvsearch::host {

// Where a notebook lives and how the component should query it.
struct ConnectionSettings {
    Backend backend = Backend::kSqlite;
    QString sqlitePath;        // SQLite: the notebook file
    QString postgresConnInfo;  // PostgreSQL: a libpq connection string or URI
    QString postgresSchema;    // PostgreSQL: schema to use (created if missing); "" = public
    int32_t databaseKind = kDatabaseKindSetOperators;  // 1 or 2; anything else is refused

    // "path/to/file.db" or "sqlite:path" for SQLite; "postgresql://user@host:port/db?..." or
    // "postgres://..." for PostgreSQL (query items "schema" and "kind" are taken out here).
    // Raises Error for an unusable text.
    static ConnectionSettings FromUrl(const QString& url);
};

// The host database object over Qt Sql: one named connection per object, the same code for
// SQLite and PostgreSQL; only the dialect differs. Every statement given to it is canonical SQL
// and is translated by SqlDialect before it is prepared. Errors are raised as qvsearch::Error
// with the driver's native code (SQLSTATE) in the description; SQL text is logged, bound values
// never are.
class Database : public IQVDatabase,
                 public IQVConnection,
                 public std::enable_shared_from_this<Database> {
public:
    // Opens a new connection; raises Error when the file cannot be opened, the server cannot be
    // reached, the kind is not 1 or 2, or (PostgreSQL) the database does not fold Unicode case.
    static std::shared_ptr<Database> Open(const ConnectionSettings& settings);
    ~Database() override;

    const ConnectionSettings& Settings() const;
    Backend GetBackend() const;
    const SqlDialect& Dialect() const;
    QSqlDatabase& QtDatabase();

    // Creates the schema when the database is empty and upgrades an older one (schema version
    // row); creates the connection's private TEMP table ELN_hit_lists_2 (on every open).
    void EnsureSchema();
    int32_t SchemaVersion();

    // Actions. Every write of a criteria row happens inside an action: a version of the
    // collection collectionKey made by userKey now; its key is the action key the audit
    // triggers write. Returns the action (version) key. Actions do not nest.
    int32_t BeginAction(int32_t collectionKey, int32_t userKey, const QString& description);
    void EndAction();
    std::optional<int32_t> CurrentAction() const;

    // The next free key of a table's integer primary key column.
    int32_t NextKey(const QString& table, const QString& keyColumn);

    // IQVUnknown
    QString TypeName() const override;

    // IQVDatabase
    int32_t DatabaseKind() const override;
    std::shared_ptr<IQVConnection> Connection() override;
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
    std::shared_ptr<IQVRecordset> OpenRecordset(const QString& statement, int32_t cursorType,
                                                int32_t lockType, int32_t options) override;
    std::shared_ptr<IQVRecordset> OpenParameterRecordset(const QString& statement,
                                                         const Params& params) override;
    QVariant QueryValue(const QString& statement) override;
    QVariant ParameterQueryValue(const QString& statement, const Params& params) override;

    // IQVConnection
    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    bool InTransaction() const override;

private:
    Database();
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace qvsearch::host
