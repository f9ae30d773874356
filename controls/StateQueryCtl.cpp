/*
 * Extends the name-criterion frame with a second row: an "as of" label, a date picker and a bias
 * list, bound together by a DateCriterionEditor. Turning the check box on or off shows or hides
 * that row, resizes the control and tells the site its size changed. Loading shows the stored
 * target date while the criterion is on. Validating writes a new date built through the cell
 * framework, and Saved compares the picker with the stored date as well.
 */
#include "controls/StateQueryCtl.h"

#include <QLabel>
#include <QTextCursor>

#include "controls/TypedDateEdit.h"
#include "controls/cStateQueryCtl.h"
#include "qvsearch/IQVFramework.h"
#include "util/DateUtils.h"
#include "util/WidgetFontObject.h"

namespace qvsearch {

namespace {
constexpr TwipsRect kTargetDateRect = {2040, 360, 1455, 315};
// 360 + 315 = 675 twips, the bottom of the second row.
constexpr int32_t kFullHeight = kTargetDateRect.top + kTargetDateRect.height;
}  // namespace

StateQueryCtl::StateQueryCtl()
    : NameQueryCtl("StateQueryCtl", "mStateCheckBox", "Status", kFullHeight),
      mStateCheckBox(mCheckBox),
      mAsOfLabel(AddChild<QLabel>("mAsOfLabel", {1560, 420, 375, 375})),
      mTargetDateCtl(AddChild<TypedDateEdit>("mTargetDateCtl", kTargetDateRect)),
      mTargetBiasComboBox(AddChild<QComboBox>("mTargetBiasComboBox", {3600, 360, 975, 315})),
      mTargetDate(mTargetDateCtl, mTargetBiasComboBox) {
    // The label keeps its design-time font.
    mAsOfLabel->setText(QStringLiteral("as of"));
    mAsOfLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetWidgetFontForUserLanguage(*mTargetDateCtl, false, 0);
    SetWidgetFontForUserLanguage(*mTargetBiasComboBox, false, 0);
    mTargetDate.Prepare();
    ReportUnreadDates(*mTargetDateCtl);
    QObject::connect(mTargetDateCtl, &QDateTimeEdit::dateTimeChanged, Handlers(), [this] {
        Handle([&] {
            LogEvent("mTargetDateCtl_Change", "Target Date Control Changed");
            if (Tag()) DatePicked(mTargetDate, Tag()->TargetDate());
        });
    });
    QObject::connect(mTargetBiasComboBox, &QComboBox::currentIndexChanged, Handlers(), [this] {
        Handle([&] {
            const std::shared_ptr<StateQuery> cell = Tag();
            if (!cell) return;
            BiasPicked(mTargetDate, cell->TargetDate(),
                       [&](const std::shared_ptr<IQVDate>& date) { cell->SetTargetDate(date); });
        });
    });
    // Runs again here because the base constructor's call reaches only the base version, before
    // this row existed, so otherwise the second row and the height would not follow the check box.
    ShowCriterion();
}

// setChecked emits toggled only when the box was checked, so a control that is already unchecked
// runs no handler.
void StateQueryCtl::ClearQueryCtl() { mStateCheckBox->setChecked(false); }

std::shared_ptr<qvsearch::cStateQueryCtl> StateQueryCtl::cStateQueryCtl() {
    auto wrapper = std::make_shared<qvsearch::cStateQueryCtl>();
    wrapper->SetControl(SharedAs<StateQueryCtl>());
    return wrapper;
}

int32_t StateQueryCtl::Height() const {
    return mStateCheckBox->isChecked() ? kFullHeight : kFirstRowBottom;
}

QString StateQueryCtl::ListLockTitle() const {
    return QStringLiteral("Error Locking for Writing (Combo Box Value is ") +
           mNameComparisonComboBox->currentText() + QLatin1Char(')');
}

void StateQueryCtl::ShowCriterion() {
    NameQueryCtl::ShowCriterion();
    const bool on = mStateCheckBox->isChecked();
    mAsOfLabel->setVisible(on);
    mTargetDateCtl->setVisible(on);
    mTargetBiasComboBox->setVisible(on);
    // Turning the criterion on grows the control from 315 to 675 twips.
    ResizeTwips(kWidth, Height());
}

void StateQueryCtl::CheckToggled() {
    const std::shared_ptr<StateQuery> cell = Tag();
    // A criterion the user switches on starts a new date: its bias is the one in force on the
    // date the picker shows.
    if (cell && !Loading() && mStateCheckBox->isChecked() && !cell->IsSearch()) {
        mTargetDate.SelectBiasOfPickedDate();
    }
    // Called on every toggle, loads included, so the site can lay out again for the new height.
    if (SitePtr()) SitePtr()->SizeChanged();
}

void StateQueryCtl::LoadMore(StateQuery& cell, bool on) {
    if (on) {
        mTargetDate.ShowStored(*cell.TargetDate());
    } else {
        mTargetDate.ShowPresent();
    }
}

void StateQueryCtl::ApplyEditable(bool editable) {
    NameQueryCtl::ApplyEditable(editable);
    mTargetDateCtl->setEnabled(editable);
    SetListLocked(mTargetBiasComboBox, !editable);
}

void StateQueryCtl::ValidateMore(StateQuery& cell) {
    // Base Validate calls SetIsSearch before ValidateMore, so this reads the check box just
    // written; an off criterion keeps its stored date.
    if (!cell.IsSearch()) return;
    const std::shared_ptr<IQVFramework> framework = CellFramework();
    // Without a framework no date can be built, so validation fails with an exception instead of
    // keeping the old date.
    if (!framework) throw Error::MissingObject();
    cell.SetTargetDate(mTargetDate.NewTarget(*framework));
}

bool StateQueryCtl::ShowsMore(StateQuery& cell) const {
    // Saved consults this only while the cell's criterion is on.
    return mTargetDate.Shows(*cell.TargetDate());
}

void StateQueryCtl::Render(QTextCursor& range) {
    const std::shared_ptr<StateQuery> cell = Tag();
    if (!cell || !cell->IsSearch()) return;
    const std::shared_ptr<IQVDate> date = cell->TargetDate();
    WriteLines(range, {QStringLiteral("State Name as of ") +
                       FormatDateWithBias(date->Value(), date->Bias()) + QLatin1Char(' ') +
                       cell->NameComparison() + QLatin1Char(' ') + cell->TargetName()});
}

}  // namespace qvsearch
