#pragma once

#include <QString>

namespace qvsearch {

// A component cell whose criterion is a condition on the searched collection's own row. In a
// collection search the engine puts that condition into the WHERE of the row it searches instead
// of intersecting the cell's clause (a SELECT of keys) with the others: the backend then tests
// each candidate row instead of first building the set of every matching collection, which for
// a broad criterion (the form's type domain: every lab collection) is a full pass for every
// search, and for a narrow one (an owner's collections) a probe of the searched table per key
// where an index on the row's own column finds the same rows at once. The hits are those of the
// cell's SetClause. Cells written by a host do not have this
// interface and are intersected as their clauses say.
class CollectionRowCondition {
public:
    virtual ~CollectionRowCondition() = default;

    // The condition on the columns of row (a name of QVV_collections in the statement) that
    // holds exactly for the collections of SetClause; empty when the cell sets no condition.
    // Raises what SetClause raises.
    virtual QString RowCondition(const QString& row) = 0;
};

}  // namespace qvsearch
