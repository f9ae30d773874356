#pragma once

#include <memory>

#include "cells/QueryCell.h"

namespace qvsearch {

// The criterion "collections with a version that requires an annotation but has none". It has
// no settings: it stores nothing, takes no data and is always saved.
class UnannotatedQuery : public QueryCell, public IQVCollectionQueryCell {
public:
    // The package-internal initialiser, used by UnannotatedQueryField only; data is ignored.
    static std::shared_ptr<UnannotatedQuery> Create(
        const DataArg& data, std::shared_ptr<IQVFramework> framework,
        std::shared_ptr<IQVHostSectionCell> sectionCell);

    UnannotatedQuery();

    // IQVCollectionQueryCell: the same statement on every call; it may name a collection more
    // than once. command is not used.
    void SetClause(IQVCommand& command, QString& clause) override;

    // IQVObject: one empty "unannotatedQuery" element.
    void XMLAppendData(pugi::xml_node parent, const QString& mode) override;

protected:
    void ApplyInitialize(const DataArg&) override {}
    void ApplyXml(pugi::xml_node) override {}
};

}  // namespace qvsearch
