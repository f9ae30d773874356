#pragma once

#include <cstdint>

#include <QString>

namespace qvsearch {

class IQVDatabase;

// What one search runs with; lives for one call of AppendQueryResults.
struct SearchContext {
    IQVDatabase& database;
    // Database kind 1 combines with INTERSECT and MINUS; every other kind combines with IN and
    // NOT IN subqueries (kind 2's forms).
    bool setOperators;
    bool sectionSearch;
    int32_t joinType;
    int32_t sessionKey;
};

}  // namespace qvsearch
