#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "host/demo/NotebookSummary.h"

namespace qvsearch::host {

class Database;

// Told how far generation has come: a stage ("Collections", "Demo searches") and units done of
// the stage's total. Called often; keep it cheap.
using DemoProgress = std::function<void(const QString& stage, int64_t done, int64_t total)>;

struct DemoNotebookOptions {
    static constexpr int32_t kDefaultCollections = 5000;
    static constexpr uint64_t kDefaultSeed = 20190107;

    int32_t collections = kDefaultCollections;  // lab collections (experiments, syntheses, ...)
    uint64_t seed = kDefaultSeed;
    DemoProgress progress;
};

// Fills an empty notebook (a Database after EnsureSchema) with realistic demo data, the same for
// the same size and seed: people and groups, collection types with workflows, lab collections
// with sections and years of versions, partial grants, the section types and fields of search
// forms, and demo searches with their criteria.
//
// Everything is written in one transaction, so a failure leaves the notebook empty: the tables
// (DemoTables, multi-row inserts through the database object) by DemoNotebookWriter, then the
// demo searches' criteria. Keys are given explicitly; the key sequences are moved past them
// afterwards (Database::AdvanceKeys).
class DemoNotebookGenerator {
public:
    explicit DemoNotebookGenerator(Database& database);

    // Raises Error when the notebook already holds collections, or on a database failure.
    NotebookSummary Generate(const DemoNotebookOptions& options);

    // The one-call form for benchmarks and tests.
    static NotebookSummary Fill(Database& database, int32_t collections, uint64_t seed,
                                const DemoProgress& progress = {});

    // Deletes every row of every table of the notebook schema (init --force on a server). The
    // schema itself stays.
    static void Clear(Database& database);

    // Names the demo data is known by.
    static QString CollectionSearchTitle();
    static QString SectionSearchTitle();
    static QString UnannotatedSearchTitle();

private:
    Database& mDatabase;
};

}  // namespace qvsearch::host
