#pragma once

#include <cstdint>
#include <optional>

#include "qvsearch/Types.h"

namespace qvsearch {

class IQVForm;

// The join type a search form asks for: the value of the join type cell in the form's first
// section, found through the first field of that section whose field object is a
// "JoinTypeField". Nothing when the form has no section or its first section has no join type
// field; the search then replaces the previous hits. Raises error 13 when that field's cell is
// not a join type cell.
std::optional<JoinTypeEnum> FormJoinType(IQVForm& form);

}  // namespace qvsearch
