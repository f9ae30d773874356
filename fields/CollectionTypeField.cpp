/*
 * Does for the collection type criterion what CollectionQueryFactory does for the collection
 * query: makes CollectionTypeQuery cells through the shared table-cell helper, writes the default
 * and copied rows of ELN_collection_type_queries, and lists a section's audit action keys from
 * QVA_collection_type_queries.
 */
#include "fields/CollectionTypeField.h"

#include "cells/CollectionTypeQuery.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVHostModel.h"

namespace qvsearch {

CollectionTypeField::CollectionTypeField()
    : QueryField("CollectionTypeField", "collectionTypeField") {}

std::shared_ptr<IQVSectionCell> CollectionTypeField::QVSectionCell(
    std::shared_ptr<IQVHostSectionCell> cell, const DataArg& data) {
    return NewTableCell(cell, data,
                        {"ELN_collection_type_queries", "QVA_collection_type_queries",
                         "result/getData/collectionTypeQuery"},
                        [](const DataArg& d, std::shared_ptr<IQVFramework> framework,
                           std::shared_ptr<IQVHostSectionCell> sectionCell) {
                            return CollectionTypeQuery::Create(d, std::move(framework),
                                                               std::move(sectionCell));
                        });
}

void CollectionTypeField::CopySectionCellData(IQVSection& source, IQVSection& target) {
    const QString fieldKey = QString::number(FieldKey());
    // One INSERT ... SELECT carries the search flag, comparison and target name over under the
    // target section's key and this field's key; a source section without a row for this field
    // copies nothing.
    Database()->Execute(
        QStringLiteral("INSERT INTO ELN_collection_type_queries(section_key, field_key") +
        QStringLiteral(", is_search, name_comparison, target_name)") + QStringLiteral(" SELECT ") +
        QString::number(target.Key()) + QStringLiteral(", ") + fieldKey +
        QStringLiteral(", is_search, name_comparison, target_name") +
        QStringLiteral(" FROM ELN_collection_type_queries WHERE section_key = ") +
        QString::number(source.Key()) + QStringLiteral(" AND field_key = ") + fieldKey);
}

void CollectionTypeField::InitializeSectionCellData(int32_t sectionKey) {
    const std::shared_ptr<IQVDatabase> database = Database();
    // The target_name column is left out, so it takes its column default, and the flag uses the
    // database's own false literal.
    database->Execute(QStringLiteral("INSERT INTO ELN_collection_type_queries(section_key, "
                                     "field_key") +
                      QStringLiteral(", is_search, name_comparison)") + QStringLiteral(" VALUES(") +
                      QString::number(sectionKey) + QStringLiteral(", ") +
                      QString::number(FieldKey()) + QStringLiteral(", ") +
                      database->DatabaseValue(false).toString() + QStringLiteral(", 'is' ") +
                      QStringLiteral(")"));
}

std::vector<int32_t> CollectionTypeField::CreateVersionKeySet(int32_t sectionKey) {
    // Versions are read from the audit table alone, keyed by section.
    return AuditActionKeys(QStringLiteral("QVA_collection_type_queries"), sectionKey);
}

}  // namespace qvsearch
