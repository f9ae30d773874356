#include "support/DatabaseTest.h"

#include "qvsearch/Error.h"

namespace qvsearch::test {

void DatabaseTest::SetUp() {
    try {
        mStore = TestDatabase::Create(GetBackend(), Kind());
        mDb = mStore->Connect();
        if (WantsSchema()) mDb->EnsureSchema();
    } catch (const Error& error) {
        FAIL() << DatabaseParamName(GetParam()) << ": " << error.ToString().toStdString();
    }
}

void DatabaseTest::TearDown() {
    mDb.reset();
    mStore.reset();
}

}  // namespace qvsearch::test
