#pragma once

#include <memory>

#include "fields/QueryField.h"

namespace qvsearch {

// The field object of the unannotated-version criterion. Its cells keep no data, so it has no
// table: it creates the cell and answers every other request with nothing.
class UnannotatedQueryField : public QueryField {
public:
    UnannotatedQueryField();

    // IQVField
    std::shared_ptr<IQVSectionCell> QVSectionCell(std::shared_ptr<IQVHostSectionCell> cell,
                                                  const DataArg& data) override;
    void LoadSectionCellData(std::shared_ptr<IQVHostSectionCell> cell,
                             pugi::xml_node element) override;
};

}  // namespace qvsearch
