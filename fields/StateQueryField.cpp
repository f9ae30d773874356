/*
 * Stores state query cells in ELN_state_queries, one row per section and field, with their
 * versions in the audit table QVA_state_queries. Cells come from NewTableCell, new sections get a
 * row of defaults, copied sections get a copy of the source row, and version keys are the distinct
 * action keys of the audit table.
 */
#include "fields/StateQueryField.h"

#include "cells/StateQuery.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVHostModel.h"

namespace qvsearch {

StateQueryField::StateQueryField() : QueryField("StateQueryField", "stateQueryField") {}

std::shared_ptr<IQVSectionCell> StateQueryField::QVSectionCell(
    std::shared_ptr<IQVHostSectionCell> cell, const DataArg& data) {
    return NewTableCell(
        cell, data, {"ELN_state_queries", "QVA_state_queries", "result/getData/stateQuery"},
        [](const DataArg& d, std::shared_ptr<IQVFramework> framework,
           std::shared_ptr<IQVHostSectionCell> sectionCell) {
            return StateQuery::Create(d, std::move(framework), std::move(sectionCell));
        });
}

void StateQueryField::CopySectionCellData(IQVSection& source, IQVSection& target) {
    const QString fieldKey = QString::number(FieldKey());
    // Copies the source section's row under the target section's key in one INSERT ... SELECT; the
    // keys are formatted into the text as numbers, and a source without a row inserts nothing.
    Database()->Execute(
        QStringLiteral("INSERT INTO ELN_state_queries(section_key, field_key") +
        QStringLiteral(", is_search, name_comparison, target_name, target_date, time_zone_bias)") +
        QStringLiteral(" SELECT ") + QString::number(target.Key()) + QStringLiteral(", ") +
        fieldKey +
        QStringLiteral(", is_search, name_comparison, target_name, target_date, time_zone_bias") +
        QStringLiteral(" FROM ELN_state_queries WHERE section_key = ") +
        QString::number(source.Key()) + QStringLiteral(" AND field_key = ") + fieldKey);
}

void StateQueryField::InitializeSectionCellData(int32_t sectionKey) {
    const std::shared_ptr<IQVDatabase> database = Database();
    // Defaults: is_search is false as the database represents it, name_comparison is 'is', and
    // target_date and time_zone_bias are NULL; target_name is not listed, so it takes the column's
    // own default.
    database->Execute(QStringLiteral("INSERT INTO ELN_state_queries(section_key, field_key") +
                      QStringLiteral(", is_search, name_comparison, target_date, time_zone_bias)") +
                      QStringLiteral(" VALUES(") + QString::number(sectionKey) +
                      QStringLiteral(", ") + QString::number(FieldKey()) + QStringLiteral(", ") +
                      database->DatabaseValue(false).toString() + QStringLiteral(", 'is' ") +
                      QStringLiteral(", NULL, NULL)"));
}

std::vector<int32_t> StateQueryField::CreateVersionKeySet(int32_t sectionKey) {
    return AuditActionKeys(QStringLiteral("QVA_state_queries"), sectionKey);
}

}  // namespace qvsearch
