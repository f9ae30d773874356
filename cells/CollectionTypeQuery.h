#pragma once

#include <QString>
#include <memory>

#include "cells/CollectionRowCondition.h"
#include "cells/QueryCell.h"

namespace qvsearch {

// The criterion "collections whose collection type has a name that matches a text". A
// collection type is the ELN_collections row whose section_set_key equals its own
// collection_type_key. The cell stores its row in ELN_collection_type_queries.
class CollectionTypeQuery : public QueryCell,
                            public IQVCollectionQueryCell,
                            public CollectionRowCondition {
public:
    // The package-internal initialiser, used by CollectionTypeField only: data is a recordset
    // positioned on the cell's row, an XML "collectionTypeQuery" element, or nothing (which
    // fails with error 91).
    static std::shared_ptr<CollectionTypeQuery> Create(
        const DataArg& data, std::shared_ptr<IQVFramework> framework,
        std::shared_ptr<IQVHostSectionCell> sectionCell);

    CollectionTypeQuery();

    bool IsSearch() const { return mIsSearch; }
    void SetIsSearch(bool value) { Assign(mIsSearch, value); }
    QString NameComparison() const { return mNameComparison; }
    void SetNameComparison(const QString& value) { Assign(mNameComparison, value); }
    QString TargetName() const { return mTargetName; }
    void SetTargetName(const QString& value) { Assign(mTargetName, value); }

    // IQVCollectionQueryCell: the empty text when the criterion is off, else the keys of the
    // collections (never the type rows) whose type name matches. command is not used.
    void SetClause(IQVCommand& command, QString& clause) override;
    // CollectionRowCondition: the empty text when the criterion is off, else the row's type is
    // one whose name matches.
    QString RowCondition(const QString& row) override;

    // IQVObject
    void XMLAppendData(pugi::xml_node parent, const QString& mode) override;

protected:
    void ApplyInitialize(const DataArg& data) override;
    void ApplyXml(pugi::xml_node element) override;
    // Updates the row of the section, creating the default row through the field first when
    // there is none.
    void StoreCriteria() override;

private:
    // The keys of the collection types whose name matches, as a SELECT.
    QString MatchingTypes();

    bool mIsSearch = false;
    QString mNameComparison;
    QString mTargetName;
};

}  // namespace qvsearch
