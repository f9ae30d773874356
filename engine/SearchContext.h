#pragma once

#include <QString>
#include <cstdint>

#include "qvsearch/Types.h"

namespace qvsearch {

class IQVDatabase;

// What one search runs with; lives for one call of AppendQueryResults.
struct SearchContext {
    IQVDatabase& database;
    // Database kind 1 combines with INTERSECT and MINUS; every other kind combines with IN and
    // NOT IN subqueries (kind 2's forms).
    bool setOperators;
    bool sectionSearch;
    JoinTypeEnum joinType;
    int32_t sessionKey;
    // The grantee key of the current user and the host's collection-access view
    // (collection_key, grantee_key): what a section search may show. Unused by collection
    // searches, which do not apply the access view.
    int32_t userKey;
    QString accessViewName;
};

}  // namespace qvsearch
