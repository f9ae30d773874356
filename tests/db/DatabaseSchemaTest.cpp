/*
 * Checks, on each backend the fixture is instantiated for, that a fresh database starts at
 * SchemaInstaller::kLatestVersion with the listed tables empty, and that calling EnsureSchema
 * again leaves both data and version bookkeeping as they were.
 */
#include <QDateTime>

#include "host/db/SchemaInstaller.h"
#include "support/DatabaseTest.h"

namespace qvsearch::host {
namespace {

class DatabaseSchemaTest : public test::DatabaseTest {};

TEST_P(DatabaseSchemaTest, FreshDatabaseHasLatestSchema) {
    EXPECT_EQ(Db().SchemaVersion(), SchemaInstaller::kLatestVersion);
    EXPECT_EQ(Db().DatabaseKind(), Kind());
    for (const char* table : {"eln_collections", "qva_versions", "eln_hit_lists",
                              "eln_collection_queries", "qva_state_queries"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
    }
}

TEST_P(DatabaseSchemaTest, EnsureSchemaTwiceChangesNothing) {
    // The user row is written before the second EnsureSchema so the test can see that running the
    // installer on an up-to-date database keeps existing rows.
    Db().Execute(
        QStringLiteral("INSERT INTO eln_users(primary_key, login, first_name, last_name)"
                       " VALUES(1, 'ada', 'Ada', 'Lovelace')"));
    Db().EnsureSchema();
    EXPECT_EQ(Db().SchemaVersion(), SchemaInstaller::kLatestVersion);
    // Exactly one version row must remain; a repeated install that appended its own row would make
    // this 2.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM qv_schema_version")).toInt(), 1);
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT login FROM eln_users")).toString(),
              QStringLiteral("ada"));
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(DatabaseSchemaTest);

}  // namespace
}  // namespace qvsearch::host
