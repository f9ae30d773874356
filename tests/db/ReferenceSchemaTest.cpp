/*
 * Checks that the schema script shipped for each backend builds the same notebook as the library's
 * own installer. The test reads sqlite.sql or postgresql.sql and runs it whole on the empty
 * fixture database. It then creates a second database of the same backend and kind and installs it
 * with EnsureSchema. Both databases are turned into a catalog, which is every schema object as
 * text lines in a fixed order plus the highest recorded version. The two catalogs must match line
 * for line.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QSqlDriver>
#include <QStringList>

#include "host/db/Database.h"
#include "host/db/SchemaInstaller.h"
#include "support/DatabaseTest.h"

namespace qvsearch {
namespace {

// The schema scripts the library installs for vendors, as the build wrote them.
QString ScriptText(host::Backend backend) {
    // QStringLiteral wraps QVSEARCH_SCHEMA_DIR, so the macro must expand to a string literal; the
    // backend picks which script is appended to it.
    QFile file(QStringLiteral(QVSEARCH_SCHEMA_DIR) + (backend == host::Backend::kSqlite
                                                          ? QStringLiteral("/sqlite.sql")
                                                          : QStringLiteral("/postgresql.sql")));
    // A file that fails to open records a failure but still returns an empty string, which the
    // caller's ASSERT_FALSE then stops on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll());
}

// Everything a notebook's schema is made of, as text in a stable order: SQLite's own record of
// every table, view, index and trigger; on PostgreSQL the columns, indexes, views, triggers,
// functions and sequences of the connection's schema, with the schema's name taken out.
QStringList Catalog(host::Database& database) {
    const QString source = QStringLiteral("ReferenceSchemaTest");
    const QStringList statements =
        database.GetBackend() == host::Backend::kSqlite
            ? QStringList{QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"
                                         " WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name")}
            : QStringList{
                  QStringLiteral("SELECT table_name, column_name, data_type, is_nullable,"
                                 " column_default FROM information_schema.columns"
                                 " WHERE table_schema = current_schema() ORDER BY 1, 2"),
                  QStringLiteral("SELECT indexname, indexdef FROM pg_indexes"
                                 " WHERE schemaname = current_schema() ORDER BY 1"),
                  QStringLiteral("SELECT viewname, definition FROM pg_views"
                                 " WHERE schemaname = current_schema() ORDER BY 1"),
                  QStringLiteral("SELECT event_object_table, trigger_name, event_manipulation,"
                                 " action_timing, action_statement"
                                 " FROM information_schema.triggers"
                                 " WHERE trigger_schema = current_schema() ORDER BY 1, 2, 3"),
                  QStringLiteral("SELECT p.proname, pg_get_functiondef(p.oid) FROM pg_proc p,"
                                 " pg_namespace n WHERE n.oid = p.pronamespace"
                                 " AND n.nspname = current_schema() ORDER BY 1"),
                  QStringLiteral("SELECT sequence_name, start_value, increment"
                                 " FROM information_schema.sequences"
                                 " WHERE sequence_schema = current_schema() ORDER BY 1")};
    // The schema name is read once and replaced by a placeholder in every line. This lets catalogs
    // of two databases in differently named schemas still match. On SQLite it stays empty and
    // nothing is replaced.
    const QString schema =
        database.GetBackend() == host::Backend::kSqlite
            ? QString()
            : database.QueryValue(QStringLiteral("SELECT current_schema()")).toString();
    QStringList catalog;
    for (const QString& statement : statements) {
        const host::SqlResult result = database.Run(statement, {}, source);
        for (const host::SqlResult::Row& row : result.Rows()) {
            QStringList values;
            for (const QVariant& value : row) values << value.toString();
            // Each row becomes one line with its columns joined by '|', so a changed default or a
            // changed definition shows up as a differing line.
            QString line = values.join(QLatin1Char('|'));
            if (!schema.isEmpty()) line.replace(schema, QStringLiteral("<schema>"));
            catalog << line;
        }
    }
    // The version is appended last so that two catalogs with the same objects but different
    // recorded versions still differ.
    catalog << QStringLiteral("version %1")
                   .arg(
                       database
                           .QueryValue(QStringLiteral("SELECT MAX(version) FROM qv_schema_version"))
                           .toInt());
    return catalog;
}

// Runs the whole script as a vendor would: sqlite3_exec on SQLite, one query (several
// statements) on PostgreSQL.
void RunScript(host::Database& database, const QString& script) {
    if (database.GetBackend() == host::Backend::kPostgres) {
        database.ExecuteNative(script, QStringLiteral("ReferenceSchemaTest"));
        return;
    }
    // Qt's SQLite driver returns its sqlite3 pointer inside a QVariant, and the pointer is read
    // out of the variant's data. This allows calling sqlite3_exec, which runs every statement of
    // the script in turn.
    const QVariant handle = database.QtDatabase().driver()->handle();
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    char* message = nullptr;
    const int rc =
        sqlite3_exec(connection, script.toUtf8().constData(), nullptr, nullptr, &message);
    // The error text sqlite3_exec allocates is printed with any failure and then freed;
    // sqlite3_free does nothing when the pointer stays null.
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
}

class ReferenceSchemaTest : public test::DatabaseTest {
protected:
    // The fixture database starts without a schema, so only the script under test builds it.
    bool WantsSchema() const override { return false; }
};

TEST_P(ReferenceSchemaTest, TheInstalledScriptMakesTheHostsNotebook) {
    const QString script = ScriptText(GetBackend());
    ASSERT_FALSE(script.isEmpty());
    RunScript(Db(), script);
    EXPECT_EQ(Db().SchemaVersion(), host::SchemaInstaller::kLatestVersion);

    // The reference is a separate database of the same backend and kind, built by the host's own
    // EnsureSchema.
    const std::unique_ptr<test::TestDatabase> hosts =
        test::TestDatabase::Create(GetBackend(), Kind());
    QStringList expected;
    {
        // This connection goes out of scope at the end of the block, once the expected catalog has
        // been taken.
        const std::shared_ptr<host::Database> database = hosts->Connect();
        database->EnsureSchema();
        expected = Catalog(*database);
    }
    const QStringList made = Catalog(Db());
    // Requiring more than 40 lines stops two equally empty catalogs from passing as equal.
    EXPECT_GT(made.size(), 40);
    EXPECT_EQ(made, expected);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(ReferenceSchemaTest);

}  // namespace
}  // namespace qvsearch
