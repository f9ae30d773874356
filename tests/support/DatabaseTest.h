#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "host/db/Database.h"
#include "qvsearch/Error.h"
#include "support/DatabaseParam.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

namespace qvsearch::test {

// Base of every test that needs a real database: each test gets a fresh database of the
// parameter's backend and kind with the notebook schema applied, open on Db(). PostgreSQL cases
// fail (never skip) when QVSEARCH_TEST_PG is not set.
//
//   class MyTest : public qvsearch::test::DatabaseTest {};
//   TEST_P(MyTest, Works) { Db().Execute("DELETE FROM eln_hit_lists"); }
//   QVSEARCH_INSTANTIATE_DATABASE_TEST(MyTest);   // Db/MyTest.Works/Sqlite_Kind1 ...
class DatabaseTest : public testing::TestWithParam<DatabaseParam> {
protected:
    void SetUp() override;
    void TearDown() override;

    host::Database& Db() const { return *mDb; }
    const std::shared_ptr<host::Database>& DbPtr() const { return mDb; }
    host::Backend GetBackend() const { return GetParam().backend; }
    int32_t Kind() const { return GetParam().kind; }
    bool IsPostgres() const { return GetBackend() == host::Backend::kPostgres; }
    // The settings of this test's database (to open more connections to it).
    const host::ConnectionSettings& Settings() const { return mStore->Settings(); }
    // Another connection to this test's database.
    std::shared_ptr<host::Database> OpenConnection() const { return mStore->Connect(); }

    // Whether SetUp applies the schema; a test of schema creation overrides it.
    virtual bool WantsSchema() const { return true; }

private:
    std::unique_ptr<TestDatabase> mStore;
    std::shared_ptr<host::Database> mDb;
};

}  // namespace qvsearch::test

// Instantiates a DatabaseTest suite over SQLite and PostgreSQL, kinds 1 and 2.
#define QVSEARCH_INSTANTIATE_DATABASE_TEST(Suite)                                        \
    INSTANTIATE_TEST_SUITE_P(Db, Suite,                                                  \
                             ::testing::ValuesIn(::qvsearch::test::AllDatabaseParams()), \
                             ::qvsearch::test::DatabaseParamNamer())
