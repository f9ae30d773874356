/*
 * Builds the collection type row on the shared NameQueryCtl layout and renders that one criterion
 * as a single line when it is on.
 */
#include "controls/CollectionTypeQueryCtl.h"

#include <QTextCursor>

namespace qvsearch {

CollectionTypeQueryCtl::CollectionTypeQueryCtl()
    : NameQueryCtl("CollectionTypeQueryCtl", "mCollectionTypeCheckBox", "Collection Type Name",
                   kFirstRowBottom),
      mCollectionTypeCheckBox(mCheckBox) {}

void CollectionTypeQueryCtl::Render(QTextCursor& range) {
    const std::shared_ptr<CollectionTypeQuery> cell = Tag();
    // No cell, or a cell with its criterion off, writes no line.
    if (!cell || !cell->IsSearch()) return;
    WriteLines(range, {QStringLiteral("Collection Type Name ") + cell->NameComparison() +
                       QLatin1Char(' ') + cell->TargetName()});
}

}  // namespace qvsearch
