#pragma once

#include <memory>
#include <vector>

#include "fields/QueryField.h"

namespace qvsearch {

// The field object of the collection query criterion: creates CollectionQuery cells and keeps
// the default and copied rows of ELN_collection_queries; reads the versions of a row from
// QVA_collection_queries, which the host's database writes.
class CollectionQueryFactory : public QueryField {
public:
    CollectionQueryFactory();

    // IQVField
    std::shared_ptr<IQVSectionCell> QVSectionCell(std::shared_ptr<IQVHostSectionCell> cell,
                                                  const DataArg& data) override;
    // Copies the source section's row of this field to the target section.
    void CopySectionCellData(IQVSection& source, IQVSection& target) override;
    // Inserts the default row: every criterion off and compared with "is", no targets.
    void InitializeSectionCellData(int32_t sectionKey) override;
    std::vector<int32_t> CreateVersionKeySet(int32_t sectionKey) override;
};

}  // namespace qvsearch
