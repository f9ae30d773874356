/*
 * Builds join type cells that have no stored row behind them, and gives a section's creation
 * version as its only version key.
 */
#include "fields/JoinTypeField.h"

#include "cells/JoinType.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVFramework.h"

namespace qvsearch {

JoinTypeField::JoinTypeField() : QueryField("JoinTypeField", "joinTypeField") {}

std::shared_ptr<IQVSectionCell> JoinTypeField::QVSectionCell(
    std::shared_ptr<IQVHostSectionCell> cell, const DataArg& data) {
    // Object data makes the cell directly; either way CheckedCell refuses a cell that reports
    // itself unsaved.
    if (!data.IsNothing()) return CheckedCell(JoinType::Create(data, FrameworkPtr(), cell));
    // No row and no host request is read in any access mode: the cell starts at Replace.
    Framework().AccessMode();
    return CheckedCell(JoinType::Create(DataArg(), FrameworkPtr(), cell));
}

std::vector<int32_t> JoinTypeField::CreateVersionKeySet(int32_t sectionKey) {
    const std::shared_ptr<IQVDatabase> database = Database();
    // Reads version_created of the section's row in ELN_sections, so a section with no row gives
    // an empty vector; the marker text comes from the database so that the named parameter binds.
    return IntegerColumn(QStringLiteral("SELECT version_created FROM ELN_sections") +
                             QStringLiteral(" WHERE primary_key = ") +
                             database->ParameterMarker(QStringLiteral(":sKey")),
                         {{QStringLiteral(":sKey"), sectionKey}},
                         QStringLiteral("version_created"));
}

}  // namespace qvsearch
