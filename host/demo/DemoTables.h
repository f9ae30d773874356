#pragma once

#include <cstdint>

#include "host/demo/BulkInserter.h"

namespace qvsearch::host {

class Database;
struct DemoSectionRow;
struct DemoVersionRow;

// Every table a demo notebook is written into, each through a bulk inserter with its columns.
struct DemoTables {
    // database is borrowed and must outlive the tables.
    explicit DemoTables(Database& database);

    void AddVersion(int32_t collectionKey, const DemoVersionRow& version);
    void AddSection(int32_t collectionKey, const DemoSectionRow& section);
    // Writes the rows still buffered; call before the transaction commits.
    void Flush();

    BulkInserter users, groups, members, collections, states, transitions, versions, sectionTypes,
        fields, sections, grants, searches;
};

}  // namespace qvsearch::host
