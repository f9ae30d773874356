#pragma once

#include <QtGlobal>
#include <vector>

#include "host/model/query/QueryTerm.h"

namespace qvsearch::host {

// The syntax tree of a one-line query: a term, or an operator over its operands (NOT has one).
// Each node owns its operands.
struct QueryNode {
    enum class Kind { kTerm, kAnd, kOr, kNot };

    Kind kind = Kind::kTerm;
    qsizetype column = 1;  // the operator's column (an implicit AND: its right operand's)
    QueryTerm term;        // kTerm only
    std::vector<QueryNode> operands;
};

}  // namespace qvsearch::host
