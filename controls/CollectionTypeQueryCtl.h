#pragma once

#include "cells/CollectionTypeQuery.h"
#include "controls/NameQueryCtl.h"

namespace qvsearch {

// The editing control of a collection type query cell: the collection type's name compared with
// a word; one row, 5655 x 315 twips.
class CollectionTypeQueryCtl : public NameQueryCtl<CollectionTypeQuery> {
public:
    CollectionTypeQueryCtl();

    // IQVWordRenderer: "Collection Type Name <comparison> <name>" when the cell's criterion is
    // on.
    void Render(QTextCursor& range) override;

private:
    QCheckBox* const mCollectionTypeCheckBox;
};

}  // namespace qvsearch
