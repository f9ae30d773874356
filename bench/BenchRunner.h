#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "bench/BenchSearches.h"
#include "bench/BenchSettings.h"
#include "bench/NotebookCache.h"
#include "host/db/Backend.h"

namespace benchmark {
class State;
}

namespace qvsearch::bench {

class BenchNotebook;

// Registers the benchmarks with Google Benchmark and keeps what they share: the open notebooks
// (one per backend, size and database kind, generated on first use) and the measured figures,
// for the summary printed after the run.
//
// Search/<search>/<backend>/collections:<n>/kind:<k>: each iteration runs the hand-written
// statements and then the engine's whole search (request to written hit list); the reported
// time is the engine's, the counters give both medians, their ratio and the hits. Before
// measuring, both are run once and must leave the same hits.
//
// Listing/<way>/<backend>/collections:<n>: reads a hit list of every lab collection with the
// collection names, and reports the growth of the peak resident memory: through the host's
// recordset, in keyset pages through the host database object, with a forward-only cursor, and
// through the command line's listing (Listing/Cli, the qvsearch program next to this one).
//
// Results/<backend>/collections:<n>: the search of every lab collection, then the results list
// (the host's section control) opened on its hits and moved to its last row, painted each time;
// reports both times, their ratio, the rows the list read and held, and the growth of the peak
// resident memory while it was open.
class BenchRunner {
public:
    explicit BenchRunner(BenchSettings settings);
    ~BenchRunner();

    void Register();
    // Prints, for every search, the statements the engine runs (with the time from each to
    // the next) and the backend's plan of each, then the plan of the hand-written statements.
    void Explain();
    void PrintSummary() const;

private:
    struct Config {
        host::Backend backend;
        int32_t size;
        int32_t kind;
        auto Key() const { return std::make_tuple(static_cast<int>(backend), size, kind); }
    };
    struct Figures {
        double engineMs = 0;
        double handMs = 0;
        double engineCpuMs = 0;  // processor time of the searching thread
        double handCpuMs = 0;
        double floorMs = 0;
        double floorCpuMs = 0;
        int64_t hits = 0;
    };
    enum class Listing { kRecordset, kPaged, kCursor };

    BenchNotebook& NotebookFor(const Config& config);
    std::vector<Config> Configs() const;
    void MeasureSearch(benchmark::State& state, const Config& config, SearchKind kind);
    void MeasureListing(benchmark::State& state, const Config& config, Listing listing);
    // The command line's own listing ("qvsearch hits --format csv") in a child process, of a
    // named session holding the same hits; reports the child's peak resident memory.
    void MeasureCliListing(benchmark::State& state, const Config& config);
    void MeasureResults(benchmark::State& state, const Config& config);
    void ExplainSearch(const Config& config, SearchKind kind);

    const BenchSettings mSettings;
    const NotebookCache mCache;
    std::map<std::tuple<int, int32_t, int32_t>, std::unique_ptr<BenchNotebook>> mNotebooks;
    // (backend, search index, kind) -> size -> figures
    std::map<std::tuple<int, int, int32_t>, std::map<int32_t, Figures>> mResults;
};

}  // namespace qvsearch::bench
