#pragma once

#include <memory>

#include "cells/StateQuery.h"
#include "controls/DateCriterionEditor.h"
#include "controls/NameQueryCtl.h"

class QLabel;

namespace qvsearch {

class cStateQueryCtl;
class TypedDateEdit;

// The editing control of a state query cell: the collection's state name compared with a word,
// as of a date with its time-zone bias. The second row (the label "as of", the date picker and
// the bias list) shows only while the criterion is on, and the control's height follows: 675
// twips with it, 315 without; the site hears of every change of the check box (SizeChanged).
class StateQueryCtl : public NameQueryCtl<StateQuery> {
public:
    StateQueryCtl();

    // Unchecks mStateCheckBox, which runs its click handling.
    void ClearQueryCtl();
    // A new wrapper that refers to this control.
    std::shared_ptr<qvsearch::cStateQueryCtl> cStateQueryCtl();

    // IQVWordRenderer: "State Name as of <date> <comparison> <name>" when the cell's criterion
    // is on.
    void Render(QTextCursor& range) override;

protected:
    int32_t Height() const override;
    QString ListLockTitle() const override;
    void ShowCriterion() override;
    void CheckToggled() override;
    void LoadMore(StateQuery& cell, bool on) override;
    void ApplyEditable(bool editable) override;
    void ValidateMore(StateQuery& cell) override;
    bool ShowsMore(StateQuery& cell) const override;

private:
    QCheckBox* const mStateCheckBox;
    QLabel* const mAsOfLabel;
    TypedDateEdit* const mTargetDateCtl;
    QComboBox* const mTargetBiasComboBox;
    DateCriterionEditor mTargetDate;
};

}  // namespace qvsearch
