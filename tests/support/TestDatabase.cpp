/*
 * Prepares, describes and removes a throwaway database for tests. Create only fills in connection
 * settings and opens nothing. For SQLite they point to a file in a new temporary directory. For
 * PostgreSQL they use the connection read from QVSEARCH_TEST_PG plus a schema name unique to this
 * run. Connect opens a new connection from those settings on every call, and the destructor drops
 * the PostgreSQL schema through a connection of its own.
 */
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include "qvsearch/Error.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::test {

std::unique_ptr<TestDatabase> TestDatabase::Create(host::Backend backend, int32_t kind) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<TestDatabase> database(new TestDatabase());
    const QString source = QStringLiteral("TestDatabase.Create");
    if (backend == host::Backend::kSqlite) {
        // The object owns the temporary directory, which QTemporaryDir removes by default, so the
        // SQLite file goes away with the object.
        database->mDir = std::make_unique<QTemporaryDir>();
        if (!database->mDir->isValid()) {
            throw Error(Error::kObjectError, source,
                        QStringLiteral("cannot make a temporary directory: ") +
                            database->mDir->errorString());
        }
        database->mSettings.backend = host::Backend::kSqlite;
        database->mSettings.sqlitePath = database->mDir->filePath(QStringLiteral("notebook.db"));
    } else {
        const QString connInfo = qEnvironmentVariable(kPostgresVariable);
        if (connInfo.trimmed().isEmpty()) {
            throw Error(Error::kObjectError, source,
                        QStringLiteral("%1 is not set: the PostgreSQL cases need the test cluster "
                                       "(export %1=\"$(scripts/pg-test-cluster.sh start)\", or "
                                       "run scripts/test.sh)")
                            .arg(QLatin1String(kPostgresVariable)));
        }
        database->mSettings = host::ConnectionSettings::FromUrl(connInfo);
        if (database->mSettings.backend != host::Backend::kPostgres) {
            throw Error(Error::kObjectError, source,
                        QStringLiteral("%1 does not name a PostgreSQL database")
                            .arg(QLatin1String(kPostgresVariable)));
        }
        // The schema is named qvt_<pid>_<8 hex digits>. For example, pid 4312 and a random value
        // of 0x3a7f give qvt_4312_00003a7f, since the padding keeps eight digits.
        database->mSettings.postgresSchema =
            QStringLiteral("qvt_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    }
    // The requested kind is stored the same way for both backends.
    database->mSettings.databaseKind = kind;
    return database;
}

TestDatabase::~TestDatabase() {
    // A SQLite database, or a PostgreSQL one without a schema name, has nothing to drop here.
    if (mSettings.backend != host::Backend::kPostgres || mSettings.postgresSchema.isEmpty()) {
        return;
    }
    const std::optional<Error> error = CaughtError([this] {
        // The connection opens from a copy of the settings with the schema cleared, and the schema
        // name goes only into the DROP statement.
        host::ConnectionSettings admin = mSettings;
        const QString schema = admin.postgresSchema;
        admin.postgresSchema.clear();
        // IF EXISTS means a schema that was never created raises no error, and CASCADE removes its
        // tables along with it.
        host::Database::Open(admin)->ExecuteNative(
            QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema),
            QStringLiteral("TestDatabase"));
    });
    // A failure to drop becomes a non-fatal test failure instead of an exception leaving the
    // destructor.
    if (error) ADD_FAILURE() << "cannot drop the test schema: " << error->ToString().toStdString();
}

std::shared_ptr<host::Database> TestDatabase::Connect() const {
    return host::Database::Open(mSettings);
}

// Gives, for example, "<dir>/notebook.db?kind=1" for SQLite, or "<conninfo>
// schema=qvt_4312_00003a7f kind=2" for PostgreSQL.
QString TestDatabase::CommandLineUrl() const {
    return mSettings.backend == host::Backend::kSqlite
               ? QStringLiteral("%1?kind=%2").arg(mSettings.sqlitePath).arg(mSettings.databaseKind)
               : QStringLiteral("%1 schema=%2 kind=%3")
                     .arg(mSettings.postgresConnInfo, mSettings.postgresSchema)
                     .arg(mSettings.databaseKind);
}

}  // namespace qvsearch::test
