#include "fields/UnannotatedQueryField.h"

#include "cells/UnannotatedQuery.h"

namespace qvsearch {

UnannotatedQueryField::UnannotatedQueryField()
    : QueryField("UnannotatedQueryField", "unannotatedQueryField") {}

std::shared_ptr<IQVSectionCell> UnannotatedQueryField::QVSectionCell(
    std::shared_ptr<IQVHostSectionCell> cell, const DataArg& data) {
    // The cell is always saved: there is nothing to check.
    return UnannotatedQuery::Create(data, FrameworkPtr(), std::move(cell));
}

void UnannotatedQueryField::LoadSectionCellData(std::shared_ptr<IQVHostSectionCell> /*cell*/,
                                                pugi::xml_node /*element*/) {}

}  // namespace qvsearch
