/*
 * Computes the hit list a search step should leave. Search evaluates the step's form with the
 * CriteriaEvaluator, Found turns the chosen collections into hits at the step's level, and Join
 * combines those with the previous hits according to the join type. Join deduplicates and sorts
 * both inputs first, so membership tests can use binary search, and it returns a sorted list. An
 * unsupported join type or a failing form gives an error and leaves the previous hits unchanged.
 */
#include "oracle/HitListModel.h"

#include <algorithm>

namespace qvsearch::oracle {
namespace {

std::set<int32_t> Collections(const HitList& hits) {
    std::set<int32_t> keys;
    for (const Hit& hit : hits) keys.insert(hit.collectionKey);
    return keys;
}

// A hit without a section key is collection-level.
bool HasCollectionLevel(const HitList& hits) {
    return std::any_of(hits.begin(), hits.end(), [](const Hit& h) { return !h.sectionKey; });
}

bool HasSectionLevel(const HitList& hits) {
    return std::any_of(hits.begin(), hits.end(), [](const Hit& h) { return h.sectionKey; });
}

// Hits are unique in a model hit list, so set operations on sorted vectors are enough.
HitList Unique(HitList hits) {
    // Sorting first puts equal hits next to each other, so unique removes every duplicate:
    // (3,NULL),(1,2),(3,NULL) gives (1,2),(3,NULL).
    hits = HitListModel::Sorted(std::move(hits));
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    return hits;
}

bool Contains(const HitList& sorted, const Hit& hit) {
    // The input must be sorted, as Unique and Sorted leave it.
    return std::binary_search(sorted.begin(), sorted.end(), hit);
}

}  // namespace

HitList HitListModel::Sorted(HitList hits) {
    // Hits order by collection key, then section key, with a missing section before any present
    // one: (5,NULL) < (5,2).
    std::sort(hits.begin(), hits.end());
    return hits;
}

QString HitListModel::Format(const Hit& hit) {
    return hit.sectionKey ? QStringLiteral("(%1, %2)").arg(hit.collectionKey).arg(*hit.sectionKey)
                          : QStringLiteral("(%1, NULL)").arg(hit.collectionKey);
}

HitListModel::Outcome HitListModel::Search(const Notebook& notebook,
                                           const CriteriaEvaluator& evaluator, int32_t userKey,
                                           const HitList& previous, const SearchStep& step,
                                           const FormLayout& layout) {
    Outcome outcome;
    // Join types outside 0..6 fail before the form is evaluated.
    if (step.joinType < 0 || step.joinType > 6) {
        outcome.error = QStringLiteral("join type not supported");
        outcome.hits = previous;
        return outcome;
    }
    const CriteriaEvaluator::FormResult form = evaluator.Evaluate(step.sections, layout);
    if (form.error) {
        outcome.error = form.error;
        outcome.hits = previous;
        return outcome;
    }
    // Found may hold duplicates; Join removes them.
    const HitList found = Found(notebook, userKey, form.collections, step.sectionSearch);
    outcome.hits = Join(notebook, userKey, previous, found, step.sectionSearch, step.joinType);
    return outcome;
}

HitList HitListModel::Found(const Notebook& notebook, int32_t userKey,
                            const std::set<int32_t>& collections, bool sectionSearch) {
    HitList found;
    for (const int32_t collectionKey : collections) {
        // Keys the notebook does not know, and type rows, never become hits.
        if (notebook.collections.count(collectionKey) == 0 || notebook.IsTypeRow(collectionKey)) {
            continue;
        }
        // Collection-level hits ignore visibility, while section-level hits come only from
        // collections the user can see.
        if (!sectionSearch) {
            found.push_back(Hit{collectionKey, std::nullopt});
        } else if (notebook.CanSee(userKey, collectionKey)) {
            for (const int32_t sectionKey : notebook.LiveSectionKeys(collectionKey)) {
                found.push_back(Hit{collectionKey, sectionKey});
            }
        }
    }
    return found;
}

HitList HitListModel::Join(const Notebook& notebook, int32_t userKey, const HitList& previousHits,
                           const HitList& foundHits, bool sectionSearch, int32_t joinType) {
    HitList previous = Unique(previousHits);
    const HitList found = Unique(foundHits);
    // Joins 2, 4, 5 and 6 convert, along with any type outside 0..6.
    const bool converts = joinType != 0 && joinType != 1 && joinType != 3;
    // The whole previous list is rebuilt from its collections. With collection 5 visible and live
    // sections 8 and 9, (5,NULL) becomes (5,8),(5,9). A section-level hit already present is also
    // replaced by every live section of its collection, and collections the user cannot see drop
    // out.
    if (converts && sectionSearch && HasCollectionLevel(previous)) {
        HitList expanded;
        for (const int32_t collectionKey : Collections(previous)) {
            if (!notebook.CanSee(userKey, collectionKey)) continue;
            for (const int32_t sectionKey : notebook.LiveSectionKeys(collectionKey)) {
                expanded.push_back(Hit{collectionKey, sectionKey});
            }
        }
        previous = Unique(std::move(expanded));
    } else if (converts && !sectionSearch && HasSectionLevel(previous)) {
        HitList collapsed;
        for (const int32_t collectionKey : Collections(previous)) {
            collapsed.push_back(Hit{collectionKey, std::nullopt});
        }
        previous = Unique(std::move(collapsed));
    }
    // Taken after conversion, so joins 1 and 3 see the collections of the unconverted list.
    const std::set<int32_t> previousCollections = Collections(previous);
    HitList result;
    switch (joinType) {
        case 0:
            result = found;
            break;
        case 1:
            for (const Hit& hit : found) {
                if (previousCollections.count(hit.collectionKey) > 0) result.push_back(hit);
            }
            break;
        case 2:
            if (sectionSearch) {
                for (const Hit& hit : previous) {
                    if (Contains(found, hit)) result.push_back(hit);
                }
            } else {
                // At collection level both lists are collapsed, so this is their intersection.
                for (const Hit& hit : found) {
                    if (previousCollections.count(hit.collectionKey) > 0) result.push_back(hit);
                }
            }
            break;
        case 3:
            for (const Hit& hit : found) {
                if (previousCollections.count(hit.collectionKey) == 0) result.push_back(hit);
            }
            break;
        case 4:
            for (const Hit& hit : found) {
                // At section level, exclusion compares whole hits; at collection level, it
                // compares only collections.
                const bool excluded = sectionSearch
                                          ? Contains(previous, hit)
                                          : previousCollections.count(hit.collectionKey) > 0;
                if (!excluded) result.push_back(hit);
            }
            break;
        case 5:
            result = previous;
            // found is unique and the check is against previous, so nothing is added twice; the
            // order is restored by Sorted below.
            for (const Hit& hit : found) {
                if (!Contains(previous, hit)) result.push_back(hit);
            }
            break;
        case 6:
            for (const Hit& hit : previous) {
                if (!Contains(found, hit)) result.push_back(hit);
            }
            break;
        default:
            // Reached only when Join is called directly with a type outside 0..6; the previous
            // hits are returned as converted above.
            result = previous;
            break;
    }
    return Sorted(std::move(result));
}

}  // namespace qvsearch::oracle
