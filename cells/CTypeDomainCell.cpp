/*
 * Limits a search to collections whose type is in the collection type domain of the host section's
 * field. The subquery clause and the row condition both take their keys from DomainKeyList. That
 * method goes from the section cell to its field definition, then to the field's tag and the
 * CollectionTypeDomain behind it. It raises an error when any link is missing or the domain is
 * empty.
 */
#include "cells/CTypeDomainCell.h"

#include <QStringList>

#include "core/CollectionTypeDomain.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "util/CriteriaValues.h"

namespace qvsearch {

std::shared_ptr<CTypeDomainCell> CTypeDomainCell::Create(
    const DataArg& data, std::shared_ptr<IQVFramework> framework,
    std::shared_ptr<IQVHostSectionCell> sectionCell) {
    auto cell = std::make_shared<CTypeDomainCell>();
    cell->Initialize(data, std::move(framework), std::move(sectionCell));
    return cell;
}

CTypeDomainCell::CTypeDomainCell() : QueryCell("CTypeDomainCell", SavedTracking::kAlwaysSaved) {}

// For types with keys 3 and 7 this gives "3, 7". The list is rebuilt on each call, so its errors
// arise when a statement is built.
QString CTypeDomainCell::DomainKeyList() {
    const std::shared_ptr<IQVFieldDef> fieldDef = HostSectionCell().Field();
    if (!fieldDef) throw Error::MissingObject(QStringLiteral("IQVHostSectionCell.Field"));
    const std::shared_ptr<IQVField> tag = fieldDef->Tag();
    if (!tag) throw Error::MissingObject(QStringLiteral("IQVFieldDef.Tag"));
    const std::shared_ptr<CollectionTypeDomain> domain = QueryInterface<CollectionTypeDomain>(tag);
    if (!domain) throw Error::TypeMismatch();

    QStringList keys;
    for (const std::shared_ptr<IQVCollectionType>& type : domain->Domain()) {
        keys << QString::number(type->Key());
    }
    // An empty key list would make the statement invalid SQL and the search would fail in the
    // database with a message that names nothing the user can act on.
    if (keys.isEmpty()) {
        throw Error::Object(QStringLiteral("the collection type domain of field \"") +
                            fieldDef->Name() +
                            QStringLiteral("\" is empty: set its collection types in the "
                                           "field's properties"));
    }
    return keys.join(QStringLiteral(", "));
}

void CTypeDomainCell::SetClause(IQVCommand& /*command*/, QString& clause) {
    // Leaves out rows whose section_set_key equals their collection_type_key.
    clause = QStringLiteral(
                 "SELECT section_set_key FROM ELN_collections WHERE "
                 "(ELN_collections.collection_type_key IN ") +
             QStringLiteral("(") + DomainKeyList() +
             QStringLiteral(
                 ") AND ELN_collections.section_set_key <> ELN_collections.collection_type_key)");
}

// For row "c" this gives "c.collection_type_key IN (3, 7)".
QString CTypeDomainCell::RowCondition(const QString& row) {
    return row + QStringLiteral(".collection_type_key IN (") + DomainKeyList() + QLatin1Char(')');
}

void CTypeDomainCell::XMLAppendData(pugi::xml_node parent, const QString& /*mode*/) {
    // The element carries no keys; they come from the field each time a statement is built.
    AppendElement(parent, "cTypeDomainCell");
}

}  // namespace qvsearch
