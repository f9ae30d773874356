#pragma once

#include <QString>

#include "host/model/SectionCriteria.h"
#include "host/model/query/SearchCriteria.h"

namespace qvsearch::host {

// A section's criteria as one line, in the order of the cells, ANDed:
// "name contains buffer AND created is after 2024-01-01 AND state is Approved @2024-06-30".
QString Describe(const SectionCriteria& section);
// The sections with " | " between them; "unannotated" for that search.
QString Describe(const SearchCriteria& criteria);

}  // namespace qvsearch::host
