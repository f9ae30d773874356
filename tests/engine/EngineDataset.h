#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

namespace qvsearch::host {
class Database;
}

namespace qvsearch::test {

// A small notebook the engine tests search, small enough to work every expected hit list out
// by hand:
//
//   collection types  1 "Experiment", 2 "Saved Collection Search Results",
//                     3 "Saved Section Search Results", 4 "Person"
//   collections       10 Alpha: sections 100, 101, 102 (deleted)
//   (type 1, owner    11 Beta: sections 110, 111
//    20 Curie)        12 Gamma: section 120
//                     13 Delta: section 130 (deleted), so no live section
//                     14 Epsilon: sections 140, 141
//                     20 Curie (type 4, a person)
//   users             5 (kUser, member of group 7), 6 (kOtherUser)
//   grants            10 to 5, 11 to group 7, 12 to 5, 13 to 5, 14 to 6 only
//   search            kSearchKey "Experiments", form collection 30
struct EngineDataset {
    static constexpr int32_t kUser = 5;
    static constexpr int32_t kOtherUser = 6;
    static constexpr int32_t kSearchKey = 40;
    static constexpr int32_t kExperimentType = 1;
    static constexpr int32_t kSavedCollectionResultsType = 2;
    static constexpr int32_t kSavedSectionResultsType = 3;

    static void Load(host::Database& database);
};

// One row of a session's hit list (or of a saved hit list).
struct HitRow {
    int32_t collectionKey = 0;
    std::optional<int32_t> sectionKey;
    auto operator<=>(const HitRow&) const = default;
};
using HitRows = std::vector<HitRow>;

// The rows of a session, sorted, duplicates kept.
HitRows ReadHits(host::Database& database, int32_t sessionKey);
// Replaces the rows of a session.
void WriteHits(host::Database& database, int32_t sessionKey, const HitRows& rows);
// The rows saved under a section, sorted, duplicates kept.
HitRows ReadSavedHits(host::Database& database, int32_t savedSectionKey);
// Rows in this connection's scratch table.
int64_t ScratchRowCount(host::Database& database);

// Collection-level rows of the keys; section-level rows of (collection, section) pairs.
HitRows CollectionHits(std::initializer_list<int32_t> keys);
HitRows SectionHits(std::initializer_list<std::pair<int32_t, int32_t>> pairs);

QString Format(const HitRows& rows);

}  // namespace qvsearch::test
