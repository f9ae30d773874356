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
//                     3 "Saved Section Search Results", 4 "Person", 5 "Search Form"
//   collections       10 "Alpha x": sections 100, 101, 102 (deleted)
//   (type 1, owner    11 "Beta xy": sections 110, 111
//    20 Curie)        12 "Gamma y": section 120
//                     13 "Delta xy": section 130 (deleted), so no live section
//                     14 "Epsilon xy": sections 140, 141
//                     20 "Curie" (type 4, the owner collection of both users)
//   users             5 mcurie (kUser, member of group 7), 6 pcurie (kOtherUser)
//   grants            10 to 5, 11 to group 7, 12 to 5, 13 to 5, 14 to 6 only
//   search            kSearchKey "Experiments", form collection 30 (no sections)
//   section types     2 "Criteria": fields 201 "Join Type" (JoinTypeField), 202 "First" and
//                     203 "Second" (CollectionQueryFactory), 204 "Notes" (plain text);
//                     3 "Plain criteria": field 301 "Only" (CollectionQueryFactory);
//                     4 "Late join": fields 401 "Only" (CollectionQueryFactory) and 402
//                     "Join Type" (JoinTypeField)
struct EngineDataset {
    static constexpr int32_t kUser = 5;
    static constexpr int32_t kOtherUser = 6;
    static constexpr int32_t kSearchKey = 40;
    static constexpr int32_t kExperimentType = 1;
    static constexpr int32_t kSavedCollectionResultsType = 2;
    static constexpr int32_t kSavedSectionResultsType = 3;
    static constexpr int32_t kSearchFormType = 5;
    static constexpr int32_t kCriteriaSectionType = 2;
    static constexpr int32_t kPlainCriteriaSectionType = 3;
    static constexpr int32_t kJoinField = 201;
    static constexpr int32_t kFirstField = 202;
    static constexpr int32_t kSecondField = 203;
    static constexpr int32_t kOnlyField = 301;
    static constexpr int32_t kLateJoinSectionType = 4;
    static constexpr int32_t kLateOnlyField = 401;
    static constexpr int32_t kLateJoinField = 402;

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
