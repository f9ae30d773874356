#pragma once

#include <cstdint>
#include <optional>

namespace qvsearch::host {

class HostSearch;

// The join type of a search's form (how its hits combine with the session's previous hits): the
// cell of the join type column of the form's first section. It is stored nowhere; it holds for
// the objects of one framework. Another framework that runs the same search (a search on a
// thread of its own) is given it with Apply.
class SessionJoinType {
public:
    // The join type the form's cell holds now; nothing when the first section has no join type
    // column.
    static std::optional<int32_t> Read(HostSearch& search);
    // Gives the form's cell the join type; does nothing when there is no such column.
    static void Apply(HostSearch& search, int32_t joinType);
};

}  // namespace qvsearch::host
