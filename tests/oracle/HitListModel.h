#pragma once

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "oracle/CriteriaEvaluator.h"
#include "oracle/Notebook.h"
#include "oracle/SearchStep.h"

namespace qvsearch::oracle {

// One row of a session's hit list: a collection-level hit has no section.
struct Hit {
    int32_t collectionKey = 0;
    std::optional<int32_t> sectionKey;
    auto operator<=>(const Hit&) const = default;
};

// A hit list as a sorted multiset: a row that the product writes twice shows up twice.
using HitList = std::vector<Hit>;

// What a search step does to a session's hit list, from the meaning of the join types:
//   0 replace: the new hits;
//   1 refine by collection: new hits whose collection was among the previous hits;
//   2 refine by section: previous hits that are new hits too;
//   3 exclude by collection: new hits whose collection was not among the previous hits;
//   4 exclude by section: new hits that were not previous hits;
//   5 add: previous hits and new hits, without duplicates;
//   6 remove: previous hits that are not new hits.
// Levels: a collection search finds collections (the access view does not apply); a section
// search finds the live sections of found collections that the user can see. Before joins 2,
// 4, 5 and 6, previous hits of the other level are converted: collapsed to their collections,
// or expanded to the live sections of their collections that the user can see. Joins 1 and 3
// compare by collection and need no conversion. So after any sequence of searches in which no
// grant is withdrawn, a section-level hit list holds only sections the user can see.
class HitListModel {
public:
    struct Outcome {
        std::optional<QString> error;  // the search fails and the hit list stays as it was
        HitList hits;
    };

    static Outcome Search(const Notebook& notebook, const CriteriaEvaluator& evaluator,
                          int32_t userKey, const HitList& previous, const SearchStep& step,
                          const FormLayout& layout);

    // The new hits of the collections a form found, at the step's level: a collection search
    // finds the collections themselves (type rows aside), a section search the live sections of
    // those the user can see.
    static HitList Found(const Notebook& notebook, int32_t userKey,
                         const std::set<int32_t>& collections, bool sectionSearch);

    // The join alone, given the new hits at the level of the step; userKey is the user whose
    // grants an expansion to sections keeps to.
    static HitList Join(const Notebook& notebook, int32_t userKey, const HitList& previous,
                        const HitList& found, bool sectionSearch, int32_t joinType);

    static HitList Sorted(HitList hits);
    static QString Format(const Hit& hit);
};

}  // namespace qvsearch::oracle
