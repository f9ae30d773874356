/*
 * Builds the subquery for the "version needs an annotation but has none" criterion and writes its
 * empty XML element. The cell keeps no settings, so Create only runs the shared initialisation and
 * SetClause reads nothing but the host database.
 */
#include "cells/UnannotatedQuery.h"

#include "qvsearch/IQVDatabase.h"
#include "util/CriteriaValues.h"

namespace qvsearch {

std::shared_ptr<UnannotatedQuery> UnannotatedQuery::Create(
    const DataArg& data, std::shared_ptr<IQVFramework> framework,
    std::shared_ptr<IQVHostSectionCell> sectionCell) {
    auto cell = std::make_shared<UnannotatedQuery>();
    cell->Initialize(data, std::move(framework), std::move(sectionCell));
    return cell;
}

UnannotatedQuery::UnannotatedQuery() : QueryCell("UnannotatedQuery", SavedTracking::kAlwaysSaved) {}

void UnannotatedQuery::SetClause(IQVCommand& /*command*/, QString& clause) {
    // The table prefix, the null test and the boolean literal all come from the database object,
    // so the statement follows that database's naming and SQL dialect.
    const std::shared_ptr<IQVDatabase> database = Database();
    clause =
        QStringLiteral("SELECT collection_key FROM ") + database->AuditTablePrefix() +
        QStringLiteral("QVA_versions WHERE ") + database->IsNullTest(QStringLiteral("annotation")) +
        QStringLiteral(" AND annotation_required = ") + database->DatabaseValue(true).toString();
}

void UnannotatedQuery::XMLAppendData(pugi::xml_node parent, const QString& /*mode*/) {
    AppendElement(parent, "unannotatedQuery");
}

}  // namespace qvsearch
