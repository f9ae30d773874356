#pragma once

#include <memory>

#include "host/demo/DemoNotebookGenerator.h"
#include "host/demo/DemoSearchCriteria.h"

namespace qvsearch::host {

struct DemoTables;

// Writes a whole demo notebook into the tables, in key order, the same for the same options:
// people and groups, collection types with workflows, section types with their columns, lab
// collections with their sections, versions and grants, and the demo searches' forms.
class DemoNotebookWriter {
public:
    // options and tables are borrowed and must outlive the writer.
    DemoNotebookWriter(const DemoNotebookOptions& options, DemoTables& tables);
    ~DemoNotebookWriter();
    DemoNotebookWriter(const DemoNotebookWriter&) = delete;
    DemoNotebookWriter& operator=(const DemoNotebookWriter&) = delete;

    // Returns the keys the demo searches' criteria are written for.
    DemoSearchKeys Write();

private:
    class Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace qvsearch::host
