#pragma once

#include <memory>

#include "cells/UnannotatedQuery.h"
#include "controls/FieldCtl.h"

class QCheckBox;

namespace qvsearch {

// The editing control that stands on a search form for an unannotated query cell. The cell has
// nothing to edit: the control shows its caption in a check box that takes the control's full
// width, is always saved and writes nothing into the cell.
class UnannotatedQueryCtl : public FieldCtl {
public:
    UnannotatedQueryCtl();

    // The unannotated query cell of the host section cell; null when there is none.
    std::shared_ptr<UnannotatedQuery> Tag() const { return mCell; }

    // IQVFieldCtl
    void Validate() override {}
    bool Saved() override { return true; }

    // IQVWordRenderer: the caption.
    void Render(QTextCursor& range) override;

protected:
    void Load() override;

private:
    QCheckBox* const mCheckBox;
    std::shared_ptr<UnannotatedQuery> mCell;
};

}  // namespace qvsearch
