#pragma once

#include <optional>
#include <vector>

#include "host/model/SectionCriteria.h"
#include "host/model/query/QueryNormalizer.h"

namespace qvsearch::host {

// Turns an OR of ANDs of terms into the criteria of a form's sections, one section per AND.
//
// A section holds one criterion per field. Within an AND, date terms of one field meet as
// intervals of days: the result must be one day (is), open at one end (is before, is after) or
// empty (the AND can match nothing and makes no section); a range of several days cannot be said
// by one criterion and raises QueryError. Repeated text terms of one field must be the same
// criterion; two different ones raise QueryError. Sections that come out the same are kept
// once. The unannotated search is a search of its own and must stand alone.
class QueryCompiler {
public:
    // Whether the query is the unannotated search; raises QueryError when that search is
    // combined with anything.
    [[nodiscard]] static bool IsUnannotated(const QueryNormalizer::Disjunction& query);

    // The sections, in the order of the ANDs; raises QueryError for an AND a section cannot
    // hold, and when no AND can match anything.
    [[nodiscard]] static std::vector<SectionCriteria> Sections(
        const QueryNormalizer::Disjunction& query);

private:
    // None when the AND can match nothing.
    static std::optional<SectionCriteria> Section(const QueryNormalizer::Conjunction& terms);
};

}  // namespace qvsearch::host
