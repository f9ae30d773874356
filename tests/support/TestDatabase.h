#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

#include "host/db/ConnectionSettings.h"
#include "host/db/Database.h"

namespace qvsearch::test {

// A fresh, empty database that lives as long as this object: a SQLite file in a temporary
// directory, or a new schema in the PostgreSQL test cluster named by the environment variable
// QVSEARCH_TEST_PG (a libpq connection string or URI), dropped on destruction. Close every
// connection to it before destroying it.
class TestDatabase {
public:
    static constexpr const char* kPostgresVariable = "QVSEARCH_TEST_PG";

    // Raises Error when the database cannot be made (QVSEARCH_TEST_PG unset or unusable,
    // temporary directory not writable).
    static std::unique_ptr<TestDatabase> Create(host::Backend backend, int32_t kind);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const host::ConnectionSettings& Settings() const { return mSettings; }
    // A new connection to this database.
    std::shared_ptr<host::Database> Connect() const;
    // This database and its kind as the command line's --db takes them.
    QString CommandLineUrl() const;

private:
    TestDatabase() = default;

    host::ConnectionSettings mSettings;
    std::unique_ptr<QTemporaryDir> mDir;  // SQLite only
};

}  // namespace qvsearch::test
