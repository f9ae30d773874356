#pragma once

#include <memory>
#include <vector>

#include "fields/QueryField.h"

namespace qvsearch {

// The field object of the collection type query criterion: creates CollectionTypeQuery cells
// and keeps the default and copied rows of ELN_collection_type_queries; reads the versions of a
// row from QVA_collection_type_queries.
class CollectionTypeField : public QueryField {
public:
    CollectionTypeField();

    // IQVField
    std::shared_ptr<IQVSectionCell> QVSectionCell(std::shared_ptr<IQVHostSectionCell> cell,
                                                  const DataArg& data) override;
    void CopySectionCellData(IQVSection& source, IQVSection& target) override;
    // Inserts the default row: inactive, compared with "is", no name.
    void InitializeSectionCellData(int32_t sectionKey) override;
    std::vector<int32_t> CreateVersionKeySet(int32_t sectionKey) override;
};

}  // namespace qvsearch
