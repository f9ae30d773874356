#pragma once

#include <qvsearch/IQVDatabase.h>
#include <qvsearch/SqlDialect.h>

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;

// The host database object over one SQLite connection, with nothing but the SQLite C API: what
// the component needs of a database. The component hands it canonical SQL; every statement goes
// through the library's SqlDialect before SQLite prepares it.
//
// The object is also its connection (IQVConnection): the component begins and commits the
// transaction of a search through it. One object per connection, used from one thread.
class SqliteDatabase : public qvsearch::IQVDatabase,
                       public qvsearch::IQVConnection,
                       public std::enable_shared_from_this<SqliteDatabase> {
public:
    // Opens (and creates when missing) the notebook file. Raises qvsearch::Error.
    static std::shared_ptr<SqliteDatabase> Open(const QString& path);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs a script of several statements as it is (the installed schema file). Raises Error.
    void RunScript(const QString& script);
    // The action that writes to the criteria tables now; their audit triggers refuse a write
    // outside an action. std::nullopt ends it.
    void SetCurrentAction(std::optional<int32_t> actionKey) { mCurrentAction = actionKey; }

    // IQVUnknown
    QString TypeName() const override { return QStringLiteral("SqliteDatabase"); }

    // IQVDatabase: the text functions say how the canonical SQL spells things on this database.
    int32_t DatabaseKind() const override { return qvsearch::kDatabaseKindSetOperators; }
    std::shared_ptr<qvsearch::IQVConnection> Connection() override { return shared_from_this(); }
    QString WildcardText(int32_t which) const override;
    QString SqlLiteral(const QVariant& value, bool pattern) const override;
    QString TableAlias(const QString& alias) const override { return alias; }
    QString IsNullTest(const QString& column) const override { return column + " IS NULL"; }
    // SQLite takes ":name" markers as they are.
    QString ParameterMarker(const QString& name) const override { return name; }
    QVariant DatabaseValue(const QVariant& value) const override;
    // The Unicode lower() registered on the connection (qvsearch/SqliteFunctions.h).
    QString LowerCaseFunction() const override { return QStringLiteral("lower"); }
    QString AuditTablePrefix() const override { return QString(); }
    void Execute(const QString& statement, const qvsearch::Params& params) override;
    std::shared_ptr<qvsearch::IQVCommand> NewCommand() override;
    void ExecuteCommand(qvsearch::IQVCommand& command) override;
    std::shared_ptr<qvsearch::IQVRecordset> OpenRecordset(const QString& statement,
                                                          int32_t cursorType, int32_t lockType,
                                                          int32_t options) override;
    std::shared_ptr<qvsearch::IQVRecordset> OpenParameterRecordset(
        const QString& statement, const qvsearch::Params& params) override;
    QVariant QueryValue(const QString& statement) override;
    QVariant ParameterQueryValue(const QString& statement, const qvsearch::Params& params) override;

    // IQVConnection
    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    bool InTransaction() const override;

private:
    explicit SqliteDatabase(sqlite3* connection) : mConnection(connection) {}
    // Prepares the translated statement, binds params by name and reads every row.
    std::shared_ptr<qvsearch::IQVRecordset> Run(const QString& canonical,
                                                const qvsearch::Params& params);

    sqlite3* mConnection;
    const qvsearch::SqlDialect mDialect{qvsearch::SqlBackend::kSqlite};
    // Read by qv_current_action() through the pointer given at registration.
    std::optional<int32_t> mCurrentAction;
};
