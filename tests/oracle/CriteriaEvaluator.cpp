/*
 * Computes, from the in-memory Notebook alone, the collection keys a search form should find, so
 * tests can compare them with the product's hits. Evaluate builds one key set for each switched-on
 * criterion of a section, plus the layout-wide unannotated and domain conditions, intersects them
 * within the section and unites the sections. Text criteria become lowercase LIKE patterns through
 * Pattern and are matched with LikePattern; date and state criteria compare UTC instants against
 * day bounds built from a local date and its bias in minutes.
 */
#include "oracle/CriteriaEvaluator.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "oracle/LikePattern.h"

namespace qvsearch::oracle {
namespace {

constexpr qint64 kSecondsPerDay = 24 * 60 * 60;

// Both inputs are ordered sets, so one linear pass finds the common keys, and the result stays
// ordered.
std::set<int32_t> Intersect(const std::set<int32_t>& a, const std::set<int32_t>& b) {
    std::set<int32_t> result;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                          std::inserter(result, result.end()));
    return result;
}

}  // namespace

// The current time and bias are only read by ByState when its criterion has no date.
CriteriaEvaluator::CriteriaEvaluator(const Notebook& notebook, QDateTime nowUtc,
                                     int32_t currentBias)
    : mNotebook(notebook), mNowUtc(std::move(nowUtc)), mCurrentBias(currentBias) {}

// Lowercases the target and adds % wildcards: kStartsWith with "Ab" gives "ab%", kContains gives
// "%ab%". The return after the switch covers values outside the enum.
QString CriteriaEvaluator::Pattern(TextComparison comparison, const QString& target) {
    const QString lower = target.toLower();
    switch (comparison) {
        case TextComparison::kContains:
            return QLatin1Char('%') + lower + QLatin1Char('%');
        case TextComparison::kIs:
            return lower;
        case TextComparison::kStartsWith:
            return lower + QLatin1Char('%');
        case TextComparison::kEndsWith:
            return QLatin1Char('%') + lower;
    }
    return lower;
}

// Midnight of the local date, taken as UTC and moved by the bias in minutes: bias 60 gives 01:00
// UTC, bias -120 gives 22:00 UTC of the day before.
QDateTime CriteriaEvaluator::DayStartUtc(const LocalDate& date) {
    return QDateTime(date.local.date(), QTime(0, 0), Qt::UTC).addSecs(qint64{date.bias} * 60);
}

CriteriaEvaluator::FormResult CriteriaEvaluator::Evaluate(const std::vector<FormSection>& sections,
                                                          const FormLayout& layout) const {
    FormResult result;
    // An absent domain puts no limit on hits, but a present, empty one is an error with no hits.
    if (layout.domain && layout.domain->empty()) {
        result.error = QStringLiteral("the collection type domain is empty");
        return result;
    }
    bool anyCondition = false;
    for (const FormSection& section : sections) {
        std::vector<std::set<int32_t>> conditions;
        for (const CollectionCriteria& criteria : section.collection) {
            if (criteria.name.on) conditions.push_back(ByName(criteria.name));
            if (criteria.owner.on) conditions.push_back(ByOwner(criteria.owner));
            if (criteria.created.on) conditions.push_back(ByCreationDate(criteria.created));
            if (criteria.modified.on) conditions.push_back(ByModificationDate(criteria.modified));
        }
        if (section.state.on) conditions.push_back(ByState(section.state));
        if (section.type.on) conditions.push_back(ByType(section.type));
        // The layout conditions are added to every section, so a section with no criteria of its
        // own still counts once the layout sets one.
        if (layout.unannotated) conditions.push_back(Unannotated());
        if (layout.domain) conditions.push_back(ByDomain(*layout.domain));
        // A section without conditions is skipped, not treated as matching everything.
        if (conditions.empty()) continue;
        anyCondition = true;
        std::set<int32_t> found = conditions.front();
        // All of a section's conditions must hold: {1,2,3} and {2,3,5} leave {2,3}.
        for (size_t i = 1; i < conditions.size(); ++i) found = Intersect(found, conditions[i]);
        result.collections.insert(found.begin(), found.end());
    }
    // When no section had a condition, the result is this error with no collections.
    if (!anyCondition) result.error = QStringLiteral("the specified query has no content");
    return result;
}

// Type rows are matched along with every other collection.
std::set<int32_t> CriteriaEvaluator::ByName(const TextCriterion& criterion) const {
    const LikePattern pattern(Pattern(criterion.comparison, criterion.target));
    std::set<int32_t> result;
    for (const auto& [key, collection] : mNotebook.collections) {
        if (pattern.Matches(collection.name)) result.insert(key);
    }
    return result;
}

std::set<int32_t> CriteriaEvaluator::ByOwner(const TextCriterion& criterion) const {
    // The owner is named through the collections of the owner type whose name matches; what
    // they stand for is their owner key, and every collection with one of those owner keys is
    // found.
    const LikePattern pattern(Pattern(criterion.comparison, criterion.target));
    std::set<int32_t> owners;
    for (const auto& [key, collection] : mNotebook.collections) {
        if (collection.typeKey == mNotebook.ownerTypeKey && pattern.Matches(collection.name)) {
            // Every collection whose owner key is in this set is found, including the matching
            // owner-type rows themselves.
            owners.insert(collection.ownerKey);
        }
    }
    std::set<int32_t> result;
    for (const auto& [key, collection] : mNotebook.collections) {
        if (owners.count(collection.ownerKey) > 0) result.insert(key);
    }
    return result;
}

std::set<int32_t> CriteriaEvaluator::ByCreationDate(const DateCriterion& criterion) const {
    return ByDate(criterion, true);
}

std::set<int32_t> CriteriaEvaluator::ByModificationDate(const DateCriterion& criterion) const {
    return ByDate(criterion, false);
}

std::set<int32_t> CriteriaEvaluator::ByDate(const DateCriterion& criterion, bool creation) const {
    // Creation: the first version by key. Modification: the latest version by key that is not
    // a state transition. A collection without such a version has no such date.
    std::map<int32_t, QDateTime> dates;
    for (const auto& [key, version] : mNotebook.versions) {
        if (creation) {
            // try_emplace keeps the first version met for a collection, while the assignment below
            // keeps the last non-transition version met.
            dates.try_emplace(version.collectionKey, version.actionDate);
        } else if (!version.transitionTypeKey) {
            dates[version.collectionKey] = version.actionDate;
        }
    }
    // Without a target date, nothing matches.
    if (!criterion.target) return {};
    const QDateTime start = DayStartUtc(*criterion.target);
    const QDateTime end = start.addSecs(kSecondsPerDay);
    std::set<int32_t> result;
    for (const auto& [collectionKey, date] : dates) {
        bool match = false;
        switch (criterion.comparison) {
            case DateComparison::kIs:
                // With bias 0 the day is [00:00, next 00:00) UTC; kIsBefore wants a date before
                // its start, kIsAfter one at or after its end.
                match = date >= start && date < end;
                break;
            case DateComparison::kIsBefore:
                match = date < start;
                break;
            case DateComparison::kIsAfter:
                match = date >= end;
                break;
        }
        if (match) result.insert(collectionKey);
    }
    return result;
}

std::set<int32_t> CriteriaEvaluator::ByState(const StateCriterion& criterion) const {
    QDateTime end;
    if (criterion.date) {
        end = DayStartUtc(*criterion.date).addSecs(kSecondsPerDay);
    } else {
        // Turns now into local time by subtracting the bias, takes that local day, and converts
        // its end back to UTC: with bias 300, now is read 5 hours earlier.
        const QDateTime nowLocal = mNowUtc.addSecs(-qint64{mCurrentBias} * 60);
        end = DayStartUtc(LocalDate{nowLocal, mCurrentBias}).addSecs(kSecondsPerDay);
    }
    // The pattern is passed as text, so StateMatches builds a LikePattern for each collection.
    const QString pattern = Pattern(criterion.comparison, criterion.target);
    std::set<int32_t> result;
    for (const auto& [key, collection] : mNotebook.collections) {
        if (StateMatches(key, end, pattern)) result.insert(key);
    }
    return result;
}

bool CriteriaEvaluator::StateMatches(int32_t collectionKey, const QDateTime& end,
                                     const QString& patternText) const {
    const LikePattern pattern(patternText);
    const std::vector<const Notebook::Version*> versions = mNotebook.VersionsOf(collectionKey);
    std::optional<QDateTime> latestTransition;
    std::optional<QDateTime> firstVersion;
    for (const Notebook::Version* version : versions) {
        // The earliest action date of any version, whatever its key.
        if (!firstVersion || version->actionDate < *firstVersion)
            firstVersion = version->actionDate;
        // Only transitions strictly before the end of the day count, and the latest of them
        // decides the state.
        if (version->transitionTypeKey && version->actionDate < end &&
            (!latestTransition || version->actionDate > *latestTransition)) {
            latestTransition = version->actionDate;
        }
    }
    if (latestTransition) {
        // Several versions may share the latest transition date; any one whose target state name
        // matches is enough.
        for (const Notebook::Version* version : versions) {
            if (!version->transitionTypeKey || version->actionDate != *latestTransition) continue;
            const auto transition = mNotebook.transitionTypes.find(*version->transitionTypeKey);
            if (transition == mNotebook.transitionTypes.end()) continue;
            const auto state = mNotebook.states.find(transition->second.targetStateKey);
            if (state != mNotebook.states.end() && pattern.Matches(state->second.name)) {
                return true;
            }
        }
        return false;
    }
    // No transition before the end of the day: the collection is in its type's first state,
    // provided it existed by then.
    if (!firstVersion || *firstVersion >= end) return false;
    const auto collection = mNotebook.collections.find(collectionKey);
    if (collection == mNotebook.collections.end()) return false;
    const int32_t typeKey = collection->second.typeKey;
    // A collection whose type key is not a type row never matches the first-state rule.
    if (!mNotebook.IsTypeRow(typeKey)) return false;
    for (const auto& [key, state] : mNotebook.states) {
        // The first state of a type is the one at position 1.
        if (state.typeKey == typeKey && state.position == 1 && pattern.Matches(state.name)) {
            return true;
        }
    }
    return false;
}

std::set<int32_t> CriteriaEvaluator::ByType(const TypeCriterion& criterion) const {
    const LikePattern pattern(Pattern(criterion.comparison, criterion.target));
    std::set<int32_t> types;
    // Type names are matched against the type rows, and then the non-type collections of the
    // matched types are found; type rows themselves never are.
    for (const Notebook::Collection* type : mNotebook.TypeRows()) {
        if (pattern.Matches(type->name)) types.insert(type->key);
    }
    std::set<int32_t> result;
    for (const auto& [key, collection] : mNotebook.collections) {
        if (!mNotebook.IsTypeRow(collection) && types.count(collection.typeKey) > 0) {
            result.insert(key);
        }
    }
    return result;
}

std::set<int32_t> CriteriaEvaluator::Unannotated() const {
    std::set<int32_t> result;
    for (const auto& [key, version] : mNotebook.versions) {
        // A collection counts when any of its versions requires an annotation and has none.
        if (version.annotationRequired && !version.annotation) result.insert(version.collectionKey);
    }
    return result;
}

std::set<int32_t> CriteriaEvaluator::ByDomain(const std::vector<int32_t>& typeKeys) const {
    // Duplicate type keys in the list collapse, and type rows are never found.
    const std::set<int32_t> domain(typeKeys.begin(), typeKeys.end());
    std::set<int32_t> result;
    for (const auto& [key, collection] : mNotebook.collections) {
        if (!mNotebook.IsTypeRow(collection) && domain.count(collection.typeKey) > 0) {
            result.insert(key);
        }
    }
    return result;
}

}  // namespace qvsearch::oracle
