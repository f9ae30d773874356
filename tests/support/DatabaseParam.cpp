/*
 * Lists the four backend and kind combinations and names each one for gtest's test names and
 * printouts; {kPostgres, 2} gives "Postgres_Kind2".
 */
#include "support/DatabaseParam.h"

namespace qvsearch::test {

std::vector<DatabaseParam> AllDatabaseParams() {
    return {{host::Backend::kSqlite, 1},
            {host::Backend::kSqlite, 2},
            {host::Backend::kPostgres, 1},
            {host::Backend::kPostgres, 2}};
}

std::string DatabaseParamName(const DatabaseParam& param) {
    return std::string(param.backend == host::Backend::kSqlite ? "Sqlite" : "Postgres") + "_Kind" +
           std::to_string(param.kind);
}

std::string DatabaseParamName(const testing::TestParamInfo<DatabaseParam>& info) {
    return DatabaseParamName(info.param);
}

// gtest finds PrintTo by argument-dependent lookup, so failure messages show the same name.
void PrintTo(const DatabaseParam& param, std::ostream* os) { *os << DatabaseParamName(param); }

}  // namespace qvsearch::test
