/*
 * Supplies the collection query criterion's cells and keeps its rows in ELN_collection_queries: it
 * builds the default row for a new section, copies a row from one section to another, and lists
 * the audit action keys recorded for a section. Cell creation goes through the shared table-cell
 * helper, which is given the current table, the audit table and the XML path of the cell's data,
 * together with a function that makes the CollectionQuery.
 */
#include "fields/CollectionQueryFactory.h"

#include "cells/CollectionQuery.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVHostModel.h"

namespace qvsearch {

CollectionQueryFactory::CollectionQueryFactory()
    : QueryField("CollectionQueryFactory", "collectionQueryFactory") {}

std::shared_ptr<IQVSectionCell> CollectionQueryFactory::QVSectionCell(
    std::shared_ptr<IQVHostSectionCell> cell, const DataArg& data) {
    return NewTableCell(
        cell, data,
        {"ELN_collection_queries", "QVA_collection_queries", "result/getData/collectionQuery"},
        [](const DataArg& d, std::shared_ptr<IQVFramework> framework,
           std::shared_ptr<IQVHostSectionCell> sectionCell) {
            return CollectionQuery::Create(d, std::move(framework), std::move(sectionCell));
        });
}

void CollectionQueryFactory::CopySectionCellData(IQVSection& source, IQVSection& target) {
    const QString fieldKey = QString::number(FieldKey());
    // One INSERT ... SELECT copies every criterion and target column, swapping in the target's
    // section key and this field's key; for example, copying section 200 to section 201 for field
    // 1 turns the row keyed (200, 1) into a new row keyed (201, 1), and a source without such a
    // row copies nothing.
    Database()->Execute(
        QStringLiteral("INSERT INTO ELN_collection_queries(section_key, field_key, "
                       "is_name_search, name_comparison, name_target") +
        QStringLiteral(", is_owners_name_search, owners_name_comparison, owners_name_target") +
        QStringLiteral(", is_creation_date_search, creation_date_comparison, "
                       "creation_date_target, creation_target_time_zone_bias") +
        QStringLiteral(", is_modified_date_search, modified_date_comparison, "
                       "modified_date_target, modified_target_time_zone_bias)") +
        QStringLiteral(" SELECT ") + QString::number(target.Key()) + QStringLiteral(", ") +
        fieldKey + QStringLiteral(", is_name_search, name_comparison, name_target") +
        QStringLiteral(", is_owners_name_search, owners_name_comparison, owners_name_target") +
        QStringLiteral(", is_creation_date_search, creation_date_comparison, "
                       "creation_date_target, creation_target_time_zone_bias") +
        QStringLiteral(", is_modified_date_search, modified_date_comparison, "
                       "modified_date_target, modified_target_time_zone_bias") +
        QStringLiteral(" FROM ELN_collection_queries WHERE section_key = ") +
        QString::number(source.Key()) + QStringLiteral(" AND field_key = ") + fieldKey);
}

void CollectionQueryFactory::InitializeSectionCellData(int32_t sectionKey) {
    const std::shared_ptr<IQVDatabase> database = Database();
    // The database's own false literal is inlined into the statement text, so the four flags match
    // the form the host's database uses for booleans.
    const QString no = database->DatabaseValue(false).toString();
    // The name and owner targets are not listed, so they take their column defaults; the two date
    // targets are set to NULL explicitly.
    database->Execute(QStringLiteral("INSERT INTO ELN_collection_queries(section_key, field_key, "
                                     "is_name_search, name_comparison") +
                      QStringLiteral(", is_owners_name_search, owners_name_comparison") +
                      QStringLiteral(", is_creation_date_search, creation_date_comparison") +
                      QStringLiteral(", is_modified_date_search, modified_date_comparison, "
                                     "creation_date_target, modified_date_target)") +
                      QStringLiteral(" VALUES(") + QString::number(sectionKey) +
                      QStringLiteral(", ") + QString::number(FieldKey()) + QStringLiteral(", ") +
                      no + QStringLiteral(", 'is', ") + no + QStringLiteral(", 'is', ") + no +
                      QStringLiteral(", 'is', ") + no + QStringLiteral(", 'is' ") +
                      QStringLiteral(", NULL, NULL)"));
}

std::vector<int32_t> CollectionQueryFactory::CreateVersionKeySet(int32_t sectionKey) {
    // Versions are read from the audit table alone, for this section's rows.
    return AuditActionKeys(QStringLiteral("QVA_collection_queries"), sectionKey);
}

}  // namespace qvsearch
