#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "bench/BenchSearches.h"
#include "bench/HandSearch.h"
#include "host/db/ConnectionSettings.h"

namespace qvsearch::host {
class Database;
class HostSearch;
class Notebook;
}  // namespace qvsearch::host

namespace qvsearch::bench {

// One generated notebook opened for the benchmark user, as the command line opens it: its own
// session, the component library, the framework. Keeps the prepared searches (engine side) and
// the prepared hand-written statements of each kind, so that the measured loops run searches
// only.
class BenchNotebook {
public:
    // A hit: collection key and section key (-1 for a collection-level hit).
    using Hit = std::pair<int32_t, int32_t>;

    explicit BenchNotebook(const host::ConnectionSettings& settings);
    ~BenchNotebook();
    BenchNotebook(const BenchNotebook&) = delete;
    BenchNotebook& operator=(const BenchNotebook&) = delete;

    host::Notebook& GetNotebook() const { return *mNotebook; }
    host::Database& HostDatabase() const;
    const host::ConnectionSettings& Settings() const { return mSettings; }
    int32_t SessionKey() const;
    int32_t UserKey() const;

    // The search of kind, prepared (engine created, join type set).
    std::shared_ptr<host::HostSearch> Search(SearchKind kind);
    HandSearch& Hand(SearchKind kind);
    // The floor of the search of kind (HandSearch::Way::kFloor).
    HandSearch& Floor(SearchKind kind);
    // The first search of the refine benchmark.
    HandSearch& RefineStart();

    // The session's hits, sorted.
    std::vector<Hit> Hits() const;
    int64_t HitCount() const;

private:
    const host::ConnectionSettings mSettings;
    std::unique_ptr<host::Notebook> mNotebook;
    std::map<SearchKind, std::shared_ptr<host::HostSearch>> mSearches;
    std::map<SearchKind, std::unique_ptr<HandSearch>> mHands;
    std::map<SearchKind, std::unique_ptr<HandSearch>> mFloors;
    std::unique_ptr<HandSearch> mRefineStart;
};

}  // namespace qvsearch::bench
