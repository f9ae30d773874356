#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qvsearch::bench {

// What the benchmark program runs on, from its environment:
//   QVSEARCH_BENCH_CACHE  directory of the generated notebooks (default
//                         $XDG_CACHE_HOME/qvsearch-bench, else /var/tmp/qvsearch-bench)
//   QVSEARCH_BENCH_SIZES  comma-separated numbers of lab collections (default 10000,100000)
//   QVSEARCH_BENCH_SEED   seed of the demo generator (default the generator's own)
//   QVSEARCH_BENCH_KINDS  comma-separated database kinds to measure (default 1,2)
//   QVSEARCH_BENCH_SEARCHES  comma-separated search labels that --qvsearch_explain explains
//                         (default all; the benchmarks themselves take --benchmark_filter)
//   QVSEARCH_BENCH_PG     a libpq connection string: also measure on PostgreSQL, in schemas of
//                         that database named after size, seed and schema
//   QVSEARCH_BENCH_ITERATIONS  if set: timed iterations of every search benchmark, whatever
//                         --benchmark_min_time says (a median of a few long searches at
//                         1,000,000 collections, without hundreds of the short ones), and of
//                         the results list (default 5)
//   QVSEARCH_BENCH_NO_HAND  if 1: the search benchmarks run and check engine and floor only,
//                         not the hand-written statements (which group every version and take
//                         up to a minute each on PostgreSQL at 1,000,000 collections)
// and for the load (--qvsearch_load):
//   QVSEARCH_BENCH_LOAD_SIZE      lab collections of its notebook (default 100000)
//   QVSEARCH_BENCH_LOAD_SESSIONS  comma-separated numbers of sessions at once (default 1,2,4,8)
//   QVSEARCH_BENCH_LOAD_SECONDS   how long each session searches, per number (default 60)
//   QVSEARCH_BENCH_LOAD_SEARCHES  if set: how many searches each session runs instead
struct BenchSettings {
    QString cacheDirectory;
    std::vector<int32_t> sizes;
    uint64_t seed = 0;
    std::vector<int32_t> kinds;
    QStringList searches;          // empty: every search
    QString postgresConnInfo;      // empty: SQLite only
    int32_t searchIterations = 0;  // 0: as many as --benchmark_min_time asks
    bool skipHand = false;         // engine and floor only
    int32_t loadSize = 100000;
    std::vector<int32_t> loadSessions;
    int32_t loadSeconds = 60;
    int32_t loadSearches = 0;  // 0: run for loadSeconds

    static BenchSettings FromEnvironment();
};

}  // namespace qvsearch::bench
