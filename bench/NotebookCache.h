#pragma once

#include <QString>
#include <cstdint>

#include "bench/BenchSettings.h"
#include "host/db/ConnectionSettings.h"

namespace qvsearch::bench {

// Generated demo notebooks, kept between runs: generating 100,000 collections takes minutes,
// a search takes milliseconds. A notebook is keyed by its size, the generator's seed and a tag
// of the schema (its version and a digest of its text, indexes included) and of the
// benchmark's own searches, so a change of either makes a new one.
//
// SQLite notebooks are files "notebook-<size>-<seed>-<tag>.sqlite" in the cache directory,
// written under a temporary name and renamed when complete; files of the same size and seed
// with another tag are then removed. PostgreSQL notebooks are schemas
// "qvbench_<size>_<tag>" of the QVSEARCH_BENCH_PG database, marked complete by a table
// qvsearch_bench_ready. A generated notebook holds the demo data, the benchmark's searches
// (BenchSearches) and fresh planner statistics (ANALYZE).
class NotebookCache {
public:
    // A purpose ("load") keeps notebooks of their own, "notebook-<purpose>-..." and
    // "qvbench_<purpose>_...", for a benchmark that changes its notebook as it runs; the
    // notebooks of the others then stay as generated.
    explicit NotebookCache(BenchSettings settings, QString purpose = {})
        : mSettings(std::move(settings)), mPurpose(std::move(purpose)) {}

    // The connection to a complete notebook of size lab collections, queried with kind;
    // generates it first when the cache has none. Raises Error on failure.
    host::ConnectionSettings Sqlite(int32_t size, int32_t kind) const;
    host::ConnectionSettings Postgres(int32_t size, int32_t kind) const;

    // The same notebook for the command line: its connection and the text of qvsearch's --db
    // option that reaches it with kind.
    struct CommandLineTarget {
        host::ConnectionSettings settings;
        QString db;
    };
    CommandLineTarget ForCommandLine(host::Backend backend, int32_t size, int32_t kind) const;

    // The login of the user the benchmark searches as (the notebook's administrator).
    static QString BenchLogin(const host::ConnectionSettings& settings);

    // "<schema version>-<digest>".
    static QString Tag();

private:
    // Fills the empty notebook of settings: demo data, searches, statistics.
    void Generate(const host::ConnectionSettings& settings, int32_t size) const;

    // "notebook" or "notebook-<purpose>"; separator '-' for files, '_' for schemas.
    QString Prefix(const char* base, QChar separator) const;

    const BenchSettings mSettings;
    const QString mPurpose;
};

}  // namespace qvsearch::bench
