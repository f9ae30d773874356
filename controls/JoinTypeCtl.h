#pragma once

#include <memory>

#include "cells/JoinType.h"
#include "controls/FieldCtl.h"

class QComboBox;

namespace qvsearch {

// The editing control of a join type cell: one list of the seven join types, whose position in
// the list is the JoinTypeEnum value. The list shows only while the cell is being edited on
// current data (the host section cell is editing and shows no past action). Nothing reaches the
// cell before Validate. Without a host section cell or join type cell the control keeps what it
// shows.
class JoinTypeCtl : public FieldCtl {
public:
    JoinTypeCtl();

    // The join type cell of the host section cell; null when there is none.
    std::shared_ptr<JoinType> Tag() const { return mCell; }

    // IQVFieldCtl
    void Validate() override;
    bool Saved() override;

    // IQVWordRenderer: the caption of the cell's value (nothing for a value outside the list).
    void Render(QTextCursor& range) override;

protected:
    // Fills the list when it is empty and selects kJoinTypeReplace.
    void FillLists() override;
    void Load() override;

private:
    QComboBox* const mListBox;
    std::shared_ptr<JoinType> mCell;
};

}  // namespace qvsearch
