#pragma once

#include <memory>

#include "cells/CollectionRowCondition.h"
#include "cells/QueryCell.h"

namespace qvsearch {

// Restricts a search to collections of the collection types of its field's domain. The domain
// belongs to the form field (CTypeDomainField), not to the section: the cell holds nothing,
// stores nothing, is always saved and reads the domain anew from its field on every SetClause,
// through the field's CollectionTypeDomain.
class CTypeDomainCell : public QueryCell,
                        public IQVCollectionQueryCell,
                        public CollectionRowCondition {
public:
    // The package-internal initialiser, used by CTypeDomainField only; data is ignored.
    static std::shared_ptr<CTypeDomainCell> Create(const DataArg& data,
                                                   std::shared_ptr<IQVFramework> framework,
                                                   std::shared_ptr<IQVHostSectionCell> sectionCell);

    CTypeDomainCell();

    // IQVCollectionQueryCell: the collections (never the type rows) whose type is in the
    // domain. An empty domain raises kObjectError naming the field, before any statement runs.
    // command is not used.
    void SetClause(IQVCommand& command, QString& clause) override;
    // CollectionRowCondition: the row's type is one of the domain's.
    QString RowCondition(const QString& row) override;

    // IQVObject: one empty "cTypeDomainCell" element (nothing reads it).
    void XMLAppendData(pugi::xml_node parent, const QString& mode) override;

protected:
    void ApplyInitialize(const DataArg&) override {}
    void ApplyXml(pugi::xml_node) override {}

private:
    // The domain's type keys as a list for IN; an empty domain raises kObjectError.
    QString DomainKeyList();
};

}  // namespace qvsearch
