#pragma once

#include <cstdint>

#include "oracle/Notebook.h"
#include "oracle/OracleCalendar.h"

namespace qvsearch::oracle {

// A small random notebook for one seed: users and groups with partial grants, collection types
// with workflow states, an owner type "Person", collections whose names carry non-ASCII
// letters, quotes, '%', '_' and backslashes, sections of which some are deleted, and versions
// dated around local midnight and the daylight-saving changes of the oracle calendar. Keys
// start at kFirstKey so that rows the host makes for itself never collide with them.
class NotebookGenerator {
public:
    static constexpr int32_t kFirstKey = 1000;
    // The section type of the notebook's own sections (the form sections are the host's).
    static constexpr int32_t kNoteSectionTypeKey = 900;

    NotebookGenerator(uint64_t seed, int collectionCount);

    Notebook Generate() const;

private:
    const uint64_t mSeed;
    const int mCollectionCount;
    const OracleCalendar mCalendar;
};

}  // namespace qvsearch::oracle
