#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <memory>

#include "controls/FieldCtl.h"
#include "qvsearch/CriteriaWords.h"
#include "qvsearch/IQVHostModel.h"
#include "util/WidgetFontObject.h"

namespace qvsearch {

// The frame of the editing controls of a cell with one name criterion (IsSearch, NameComparison,
// TargetName): a check box that switches it on, a comparison list and a text box on the first
// row, 5655 twips wide. Cell is the component's cell class.
//
// The handlers of the children run while the controls are loaded from the cell and write their
// log lines there too; the write lock is asked only for the user's own changes (Loading()). The
// site's editing permission is asked once per load: the check box is enabled, and the list and
// the text box are unlocked, only while the cell may be edited.
template <typename Cell>
class NameQueryCtl : public FieldCtl, public IQVSizingFieldCtl {
public:
    static constexpr int32_t kWidth = 3600 + 2055;
    static constexpr int32_t kFirstRowBottom = 0 + 315;

    // The cell of the host section cell; null when there is none.
    std::shared_ptr<Cell> Tag() const { return mCell; }

    // IQVFieldCtl
    void Validate() override {
        if (!mCell) return;
        const bool savedBefore = HostCell().Saved();
        mCell->SetIsSearch(mCheckBox->isChecked());
        mCell->SetNameComparison(mNameComparisonComboBox->currentText());
        mCell->SetTargetName(mNameTextBox->text());
        ValidateMore(*mCell);
        NotifyChangedIfUnsaved(savedBefore);
    }

    bool Saved() override {
        const std::shared_ptr<IQVHostSectionCell>& host = HostCellPtr();
        if (!host) return true;
        if (!host->Saved()) return false;
        if (!mCell) return true;
        if (mCheckBox->isChecked() != mCell->IsSearch()) return false;
        return !mCell->IsSearch() ||
               (mNameComparisonComboBox->currentText() == mCell->NameComparison() &&
                mNameTextBox->text() == mCell->TargetName() && ShowsMore(*mCell));
    }

    // IQVSizingFieldCtl
    int32_t MinWidth() override { return kWidth; }
    int32_t MinHeight() override { return Height(); }
    int32_t PreferredWidth() override { return kWidth + GrowthWidthTwips(); }
    int32_t PreferredHeight() override { return Height() + GrowthHeightTwips(); }
    int32_t MaxWidth() override { return PreferredWidth(); }
    int32_t MaxHeight() override { return PreferredHeight(); }

protected:
    // checkName and checkCaption: the check box; heightTwips: the designed height.
    NameQueryCtl(const char* className, const char* checkName, const char* checkCaption,
                 int32_t heightTwips)
        : FieldCtl(className, kWidth, heightTwips),
          mCheckBox(AddChild<QCheckBox>(checkName, {0, 40, 1935, 255})),
          mNameComparisonComboBox(
              AddChild<QComboBox>("mNameComparisonComboBox", {2040, 0, 1455, 315})),
          mNameTextBox(AddChild<QLineEdit>("mNameTextBox", {3600, 0, 2055, 315})),
          mCheckProcedure(QString::fromLatin1(checkName) + QStringLiteral("_Click")) {
        mCheckBox->setText(QString::fromLatin1(checkCaption));
        for (QWidget* child :
             {static_cast<QWidget*>(mCheckBox), static_cast<QWidget*>(mNameComparisonComboBox),
              static_cast<QWidget*>(mNameTextBox)}) {
            SetWidgetFontForUserLanguage(*child, false, 0);
        }
        Connect();
        ShowCriterion();
    }

    // The height in twips the control reports now.
    virtual int32_t Height() const { return kFirstRowBottom; }
    // The title of the box that shows a refused lock of the comparison list.
    virtual QString ListLockTitle() const { return QStringLiteral("Error Locking for Writing"); }
    // Visibility of the criterion's children from the check box.
    virtual void ShowCriterion() {
        mNameComparisonComboBox->setVisible(mCheckBox->isChecked());
        mNameTextBox->setVisible(mCheckBox->isChecked());
    }
    // After the check box's click handling.
    virtual void CheckToggled() {}
    // The further children of a criterion that is on (on) or off, loaded from cell.
    virtual void LoadMore(Cell& /*cell*/, bool /*on*/) {}
    virtual void ApplyEditable(bool editable) {
        mCheckBox->setEnabled(editable);
        mNameTextBox->setReadOnly(!editable);
        SetListLocked(mNameComparisonComboBox, !editable);
    }
    virtual void ValidateMore(Cell& /*cell*/) {}
    virtual bool ShowsMore(Cell& /*cell*/) const { return true; }

    void FillLists() override {
        FillListWhenEmpty(mNameComparisonComboBox, WordList(kNameComparisons));
    }

    void Load() override {
        const std::shared_ptr<IQVHostSectionCell>& host = HostCellPtr();
        mCell = host ? QueryInterface<Cell>(host->Object()) : nullptr;
        if (!mCell) return;
        const bool on = mCell->IsSearch();
        mCheckBox->setChecked(on);
        ShowCriterion();
        ShowComparison(mNameComparisonComboBox,
                       on ? mCell->NameComparison() : QString(kComparisonIs));
        mNameTextBox->setText(on ? mCell->TargetName() : QString());
        LoadMore(*mCell, on);
        ApplyEditable(Site().IsEditable(HostCellPtr()));
    }

    QCheckBox* const mCheckBox;
    QComboBox* const mNameComparisonComboBox;
    QLineEdit* const mNameTextBox;

private:
    void Connect() {
        QObject::connect(mCheckBox, &QCheckBox::toggled, Handlers(), [this] {
            Handle([&] {
                LogEvent(mCheckProcedure.toLatin1().constData(), "Is Search Check Box Clicked");
                if (mCell) {
                    const bool stored = mCell->IsSearch();
                    AskWriteLock(
                        mCheckBox->isChecked() != stored,
                        [] { return QStringLiteral("Error Locking for Writing"); },
                        [&] {
                            const QSignalBlocker blocker(mCheckBox);
                            mCheckBox->setChecked(stored);
                        });
                }
                ShowCriterion();
                CheckToggled();
            });
        });
        QObject::connect(
            mNameComparisonComboBox, &QComboBox::currentIndexChanged, Handlers(), [this] {
                Handle([&] {
                    LogEvent("mNameComparisonComboBox_Click", "Name Comparison Combo Box Clicked");
                    if (!mCell) return;
                    const QString stored = mCell->NameComparison();
                    AskWriteLock(
                        mNameComparisonComboBox->currentText() != stored,
                        [this] { return ListLockTitle(); },
                        [&] {
                            const QSignalBlocker blocker(mNameComparisonComboBox);
                            ShowComparison(mNameComparisonComboBox, stored);
                        });
                });
            });
        QObject::connect(mNameTextBox, &QLineEdit::textChanged, Handlers(), [this] {
            Handle([&] {
                LogEvent("mNameTextBox_Change", "Name Text Box Changed");
                if (!mCell) return;
                const QString stored = mCell->TargetName();
                AskWriteLock(
                    mNameTextBox->text() != stored,
                    [] { return QStringLiteral("Error Locking for Writing"); },
                    [&] {
                        const QSignalBlocker blocker(mNameTextBox);
                        mNameTextBox->setText(stored);
                    });
            });
        });
        HookInputMethodOnFocus(mNameTextBox);
    }

    const QString mCheckProcedure;
    std::shared_ptr<Cell> mCell;
};

}  // namespace qvsearch
