#pragma once

#include <vector>

#include "host/model/query/QueryNode.h"
#include "host/model/query/QueryTerm.h"

namespace qvsearch::host {

// Brings a query's syntax tree into the shape of a search form: an OR of ANDs of terms (each
// AND becomes a section, and a form finds the hits of any of its sections).
//
// NOT is pushed down to the terms (De Morgan) and taken there by the criteria's own
// comparisons where they can say it: a date interval's complement is one or two intervals
// (NOT created=D is created<D OR created>D). A text criterion (name, owner, state, type)
// compares with is, contains, starts with or ends with and has no negation, nor has the
// unannotated search: NOT on those raises QueryError at the term.
//
// An AND of ORs multiplies out; raises QueryError at the operand whose expansion would give
// more than maxSections ANDs, so that a short query cannot make a huge form.
class QueryNormalizer {
public:
    using Conjunction = std::vector<QueryTerm>;
    using Disjunction = std::vector<Conjunction>;

    explicit QueryNormalizer(int maxSections) : mMaxSections(maxSections) {}

    [[nodiscard]] Disjunction Normalize(const QueryNode& root) const;

    // The terms that match exactly when term does not (an OR of them); raises QueryError
    // when the criteria cannot say it.
    static std::vector<QueryTerm> Negate(const QueryTerm& term);

private:
    Disjunction Expand(const QueryNode& node, bool negated) const;
    // The OR, or the AND, of the expanded operands of node (parts[i] is operand i's).
    Disjunction Either(const std::vector<Disjunction>& parts, const QueryNode& node) const;
    Disjunction Both(const std::vector<Disjunction>& parts, const QueryNode& node) const;
    void CheckSize(size_t size, qsizetype column) const;

    const int mMaxSections;
};

}  // namespace qvsearch::host
