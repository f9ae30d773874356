/*
 * SetUp gives each test a fresh database and connection, and TearDown releases them.
 */
#include "support/DatabaseTest.h"

#include "qvsearch/Error.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::test {

void DatabaseTest::SetUp() {
    // Any Error raised while creating, connecting or applying the schema becomes one failure that
    // names the parameter.
    const std::optional<Error> error = CaughtError([&] {
        mStore = TestDatabase::Create(GetBackend(), Kind());
        mDb = mStore->Connect();
        if (WantsSchema()) mDb->EnsureSchema();
    });
    // Fatal: a derived test's SetUp stops at HasFatalFailure().
    if (error) FAIL() << DatabaseParamName(GetParam()) << ": " << error->ToString().toStdString();
}

void DatabaseTest::TearDown() {
    // The connection is released before the store it was opened from.
    mDb.reset();
    mStore.reset();
}

}  // namespace qvsearch::test
