#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/db/Backend.h"

namespace qvsearch::test {

// One database a test runs on: a backend and a database kind (1 or 2).
struct DatabaseParam {
    host::Backend backend = host::Backend::kSqlite;
    int32_t kind = 1;
};

// SQLite and PostgreSQL, kinds 1 and 2: the four combinations every database test runs on.
std::vector<DatabaseParam> AllDatabaseParams();
// "Sqlite_Kind1", "Postgres_Kind2", ...
std::string DatabaseParamName(const testing::TestParamInfo<DatabaseParam>& info);
std::string DatabaseParamName(const DatabaseParam& param);
// The name generator of INSTANTIATE_TEST_SUITE_P.
struct DatabaseParamNamer {
    std::string operator()(const testing::TestParamInfo<DatabaseParam>& info) const {
        return DatabaseParamName(info);
    }
};
void PrintTo(const DatabaseParam& param, std::ostream* os);

}  // namespace qvsearch::test
