#pragma once

#include <memory>
#include <vector>

#include "fields/QueryField.h"

namespace qvsearch {

// The field object of the join type. It has no table: every new join type cell starts at
// kJoinTypeReplace, and the collection search engine recognises this field by its type name
// "JoinTypeField".
class JoinTypeField : public QueryField {
public:
    JoinTypeField();

    // IQVField
    std::shared_ptr<IQVSectionCell> QVSectionCell(std::shared_ptr<IQVHostSectionCell> cell,
                                                  const DataArg& data) override;
    // The section's creation version: one key for an existing section, none otherwise.
    std::vector<int32_t> CreateVersionKeySet(int32_t sectionKey) override;
};

}  // namespace qvsearch
