/*
 * Builds the four criterion rows of a collection query cell and drives them from two small tables
 * of member pointers, so one handler body serves both text criteria and one serves both date
 * criteria. Each child's signal logs, asks the host's write lock when the child now differs from
 * the cell, and puts the cell's value back with signals blocked when the lock is refused. Load
 * copies the cell into the children, Validate copies the children into the cell, Saved compares
 * the two, and Render prints the criteria that are on. The handlers keep references to the
 * elements of mTexts and mDates, so those arrays must stay in place for the control's lifetime.
 */
#include "controls/CollectionQueryCtl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include "cells/CollectionQuery.h"
#include "controls/TypedDateEdit.h"
#include "controls/cCollectionQueryCtl.h"
#include "qvsearch/CriteriaWords.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "util/DateUtils.h"
#include "util/WidgetFontObject.h"

namespace qvsearch {

// The log lines of a criterion's handlers, its render label and its part of the cell.
struct CollectionQueryTextDef {
    // Procedure name and description passed to LogEvent when the check box toggles; the next two
    // pairs serve the comparison list and the target box.
    const char* checkProcedure;
    const char* checkDescription;
    const char* listProcedure;
    const char* listDescription;
    const char* textProcedure;
    const char* textDescription;
    const char* label;
    // Member pointers into CollectionQuery, called as (*mCell.*isOn)(), so the same code reads and
    // writes whichever criterion the table describes.
    bool (CollectionQuery::*isOn)() const;
    void (CollectionQuery::*setOn)(bool);
    QString (CollectionQuery::*comparison)() const;
    void (CollectionQuery::*setComparison)(const QString&);
    QString (CollectionQuery::*target)() const;
    void (CollectionQuery::*setTarget)(const QString&);
};

// The date counterpart of CollectionQueryTextDef: the same log lines and label, with the target
// being the cell's IQVDate object instead of a text.
struct CollectionQueryDateDef {
    const char* checkProcedure;
    const char* checkDescription;
    const char* listProcedure;
    const char* listDescription;
    const char* dateProcedure;
    const char* dateDescription;
    const char* label;
    bool (CollectionQuery::*isOn)() const;
    void (CollectionQuery::*setOn)(bool);
    QString (CollectionQuery::*comparison)() const;
    void (CollectionQuery::*setComparison)(const QString&);
    std::shared_ptr<IQVDate> (CollectionQuery::*target)();
    void (CollectionQuery::*setTarget)(const std::shared_ptr<IQVDate>&);
};

namespace {

// Titles handed to AskWriteLock as callbacks: kLockTitle for check boxes and comparison lists,
// kTextTitle for the text boxes.
const QString kLockTitle = QStringLiteral("Error Locking for Writing");
const QString kTextTitle = QStringLiteral("Error Changing Text");

const CollectionQueryTextDef kName = {"mNameCheckBox_Click",
                                      "Name Check Box Clicked",
                                      "mNameComboBox_Click",
                                      "Name Combo Box Clicked",
                                      "mNameTextBox_Change",
                                      "Name Text Box Changed",
                                      "Name ",
                                      &CollectionQuery::IsNameSearch,
                                      &CollectionQuery::SetIsNameSearch,
                                      &CollectionQuery::NameComparison,
                                      &CollectionQuery::SetNameComparison,
                                      &CollectionQuery::NameTarget,
                                      &CollectionQuery::SetNameTarget};

// ShowText tells this criterion apart by the address of kOwner, which makes its whole row also
// depend on mOwnerNamesShown.
const CollectionQueryTextDef kOwner = {"mOwnerNameCheckBox_Click",
                                       "Owner Name Check Box Changed",
                                       "mOwnerNameComboBox_Click",
                                       "Owner Name Combo Box Clicked",
                                       "mOwnerNameTextBox_Change",
                                       "Owner Name Text Box Changed",
                                       "Owner's Last Name ",
                                       &CollectionQuery::IsOwnersNameSearch,
                                       &CollectionQuery::SetIsOwnersNameSearch,
                                       &CollectionQuery::OwnersNameComparison,
                                       &CollectionQuery::SetOwnersNameComparison,
                                       &CollectionQuery::OwnersNameTarget,
                                       &CollectionQuery::SetOwnersNameTarget};

const CollectionQueryDateDef kCreated = {"mCreatedCheckBox_Click",
                                         "Created Check Box Clicked",
                                         "mCreatedComboBox_Click",
                                         "Created Combo Box Clicked",
                                         "mCreationDateCtl_Change",
                                         "Created Text Box Changed",
                                         "Creation Date ",
                                         &CollectionQuery::IsCreationDateSearch,
                                         &CollectionQuery::SetIsCreationDateSearch,
                                         &CollectionQuery::CreationDateComparison,
                                         &CollectionQuery::SetCreationDateComparison,
                                         &CollectionQuery::CreationDateTarget,
                                         &CollectionQuery::SetCreationDateTarget};

const CollectionQueryDateDef kModified = {"mLastModifiedCheckBox_Click",
                                          "Last Modified Check Box Clicked",
                                          "mLastModifiedComboBox_Click",
                                          "Last Modified Combo Box Clicked",
                                          "mLastModifiedDateCtl_Change",
                                          "Last Modified Text Box Changed",
                                          "Last Modified Date ",
                                          &CollectionQuery::IsModifiedDateSearch,
                                          &CollectionQuery::SetIsModifiedDateSearch,
                                          &CollectionQuery::ModifiedDateComparison,
                                          &CollectionQuery::SetModifiedDateComparison,
                                          &CollectionQuery::ModifiedDateTarget,
                                          &CollectionQuery::SetModifiedDateTarget};

// The design-time layout: four rows of 360 twips.
constexpr int32_t Row(int32_t row) { return row * 360; }
// Each rect is left, top, width and height in twips. The bias list of row 3 gives the control's
// size: 5160 + 855 = 6015 wide and Row(3) + 315 = 1080 + 315 = 1395 high.
constexpr TwipsRect CheckRect(int32_t row) { return {0, Row(row), 1935, 255}; }
constexpr TwipsRect ListRect(int32_t row) { return {2040, Row(row), 1455, 315}; }
constexpr TwipsRect TextRect(int32_t row) { return {3600, Row(row), 2175, 285}; }
constexpr TwipsRect PickerRect(int32_t row) { return {3600, Row(row), 1455, 315}; }
constexpr TwipsRect BiasRect(int32_t row) { return {5160, Row(row), 855, 315}; }

}  // namespace

// The child pointers are declared before mTexts and mDates, so they are already set when the two
// arrays copy them here.
CollectionQueryCtl::CollectionQueryCtl()
    : FieldCtl("CollectionQueryCtl", kWidth, kHeight),
      mNameCheckBox(AddChild<QCheckBox>("mNameCheckBox", CheckRect(0))),
      mNameComboBox(AddChild<QComboBox>("mNameComboBox", ListRect(0))),
      mNameTextBox(AddChild<QLineEdit>("mNameTextBox", TextRect(0))),
      mOwnerNameCheckBox(AddChild<QCheckBox>("mOwnerNameCheckBox", CheckRect(1))),
      mOwnerNameComboBox(AddChild<QComboBox>("mOwnerNameComboBox", ListRect(1))),
      mOwnerNameTextBox(AddChild<QLineEdit>("mOwnerNameTextBox", TextRect(1))),
      mCreatedCheckBox(AddChild<QCheckBox>("mCreatedCheckBox", CheckRect(2))),
      mCreatedComboBox(AddChild<QComboBox>("mCreatedComboBox", ListRect(2))),
      mCreationDateCtl(AddChild<TypedDateEdit>("mCreationDateCtl", PickerRect(2))),
      mCreationBiasComboBox(AddChild<QComboBox>("mCreationBiasComboBox", BiasRect(2))),
      mLastModifiedCheckBox(AddChild<QCheckBox>("mLastModifiedCheckBox", CheckRect(3))),
      mLastModifiedComboBox(AddChild<QComboBox>("mLastModifiedComboBox", ListRect(3))),
      mLastModifiedDateCtl(AddChild<TypedDateEdit>("mLastModifiedDateCtl", PickerRect(3))),
      mModifiedBiasComboBox(AddChild<QComboBox>("mModifiedBiasComboBox", BiasRect(3))),
      mTexts{{{&kName, mNameCheckBox, mNameComboBox, mNameTextBox},
              {&kOwner, mOwnerNameCheckBox, mOwnerNameComboBox, mOwnerNameTextBox}}},
      mDates{{{&kCreated, mCreatedCheckBox, mCreatedComboBox, mCreationDateCtl,
               mCreationBiasComboBox, DateCriterionEditor(mCreationDateCtl, mCreationBiasComboBox)},
              {&kModified, mLastModifiedCheckBox, mLastModifiedComboBox, mLastModifiedDateCtl,
               mModifiedBiasComboBox,
               DateCriterionEditor(mLastModifiedDateCtl, mModifiedBiasComboBox)}}} {
    mNameCheckBox->setText(QStringLiteral("Collection's Name"));
    mOwnerNameCheckBox->setText(QStringLiteral("Owner's Name"));
    mCreatedCheckBox->setText(QStringLiteral("Creation Date"));
    mLastModifiedCheckBox->setText(QStringLiteral("Last Modified Date"));
    // Only direct children are visited, which is every widget AddChild created above.
    for (QWidget* child : Ui().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        SetWidgetFontForUserLanguage(*child, false, 0);
    }
    // Nothing is checked yet, so ShowText hides every list and text box and keeps only the check
    // boxes.
    for (TextCriterion& criterion : mTexts) {
        ConnectText(criterion);
        ShowText(criterion);
    }
    for (DateCriterion& criterion : mDates) {
        criterion.editor.Prepare();
        ReportUnreadDates(*criterion.picker);
        ConnectDate(criterion);
        ShowDate(criterion);
    }
}

// The lambdas capture c by reference; it is an element of mTexts, not a copy.
void CollectionQueryCtl::ConnectText(TextCriterion& c) {
    QObject::connect(c.check, &QCheckBox::toggled, Handlers(), [this, &c] {
        Handle([&] {
            LogEvent(c.def->checkProcedure, c.def->checkDescription);
            // Without a cell no lock is asked, and only the visibility follows the box.
            if (mCell) {
                const bool stored = (*mCell.*c.def->isOn)();
                // The lock is asked only when the box now differs from the cell. When it is
                // refused, the callback puts the stored value back, and the blocker keeps that
                // restore from running this handler again.
                AskWriteLock(
                    c.check->isChecked() != stored, [] { return kLockTitle; },
                    [&] {
                        const QSignalBlocker blocker(c.check);
                        c.check->setChecked(stored);
                    });
            }
            // Runs after any restore, so the visible list and text follow the box's final state.
            ShowText(c);
        });
    });
    ConnectComparison(c.list, c.def->listProcedure, c.def->listDescription, c.def->comparison);
    // Fires on every edit of the text, and each edit that leaves it different from the cell's
    // target asks for the lock again.
    QObject::connect(c.text, &QLineEdit::textChanged, Handlers(), [this, &c] {
        Handle([&] {
            LogEvent(c.def->textProcedure, c.def->textDescription);
            if (!mCell) return;
            const QString stored = (*mCell.*c.def->target)();
            AskWriteLock(
                c.text->text() != stored, [] { return kTextTitle; },
                [&] {
                    const QSignalBlocker blocker(c.text);
                    c.text->setText(stored);
                });
        });
    });
    HookInputMethodOnFocus(c.text);
}

void CollectionQueryCtl::ConnectComparison(QComboBox* list, const char* procedure,
                                           const char* description,
                                           QString (CollectionQuery::*comparison)() const) {
    // The captured values are fixed pointers and the def's procedure strings, so nothing here
    // refers to a temporary.
    QObject::connect(list, &QComboBox::currentIndexChanged, Handlers(),
                     [this, list, procedure, description, comparison] {
                         Handle([&] {
                             LogEvent(procedure, description);
                             if (!mCell) return;
                             const QString stored = (*mCell.*comparison)();
                             AskWriteLock(
                                 list->currentText() != stored, [] { return kLockTitle; },
                                 [&] {
                                     const QSignalBlocker blocker(list);
                                     // ShowComparison selects the stored word; the blocker keeps
                                     // this selection from re-entering the handler.
                                     ShowComparison(list, stored);
                                 });
                         });
                     });
}

void CollectionQueryCtl::ConnectDate(DateCriterion& c) {
    QObject::connect(c.check, &QCheckBox::toggled, Handlers(), [this, &c] {
        Handle([&] {
            LogEvent(c.def->checkProcedure, c.def->checkDescription);
            if (mCell) {
                const bool stored = (*mCell.*c.def->isOn)();
                // kept is AskWriteLock's result: whether the change stands.
                const bool kept = AskWriteLock(
                    c.check->isChecked() != stored, [] { return kLockTitle; },
                    [&] {
                        const QSignalBlocker blocker(c.check);
                        c.check->setChecked(stored);
                    });
                // A criterion the user switches on starts a new date: its bias is the one in
                // force on the date the picker shows.
                if (kept && !Loading() && c.check->isChecked() && !stored) {
                    c.editor.SelectBiasOfPickedDate();
                }
            }
            ShowDate(c);
        });
    });
    ConnectComparison(c.list, c.def->listProcedure, c.def->listDescription, c.def->comparison);
    // The picker has no lock title or restore of its own; DatePicked gets the editor and the
    // cell's date object.
    QObject::connect(c.picker, &QDateTimeEdit::dateTimeChanged, Handlers(), [this, &c] {
        Handle([&] {
            LogEvent(c.def->dateProcedure, c.def->dateDescription);
            if (mCell) DatePicked(c.editor, (*mCell.*c.def->target)());
        });
    });
    // A bias change is not logged; the setter callback writes the editor's new date into the cell
    // at once instead of waiting for Validate.
    QObject::connect(c.biasList, &QComboBox::currentIndexChanged, Handlers(), [this, &c] {
        Handle([&] {
            if (!mCell) return;
            BiasPicked(
                c.editor, (*mCell.*c.def->target)(),
                [&](const std::shared_ptr<IQVDate>& date) { (*mCell.*c.def->setTarget)(date); });
        });
    });
}

// Example: with owner names hidden on the host, the owner row is hidden even when checked; any
// other row shows its list and text only while checked.
void CollectionQueryCtl::ShowText(const TextCriterion& c) {
    const bool shown = c.def != &kOwner || mOwnerNamesShown;
    c.check->setVisible(shown);
    c.list->setVisible(shown && c.check->isChecked());
    c.text->setVisible(shown && c.check->isChecked());
}

// The check box of a date row is never hidden; the list, picker and bias list follow it.
void CollectionQueryCtl::ShowDate(const DateCriterion& c) {
    const bool on = c.check->isChecked();
    c.list->setVisible(on);
    c.picker->setVisible(on);
    c.biasList->setVisible(on);
}

void CollectionQueryCtl::FillLists() {
    // All four lists are filled together, so one non-empty list means they are already filled.
    if (mNameComboBox->count() > 0) return;
    for (const TextCriterion& c : mTexts) FillListWhenEmpty(c.list, WordList(kNameComparisons));
    for (const DateCriterion& c : mDates) FillListWhenEmpty(c.list, WordList(kDateComparisons));
}

void CollectionQueryCtl::Load() {
    const std::shared_ptr<IQVHostSectionCell>& host = HostCellPtr();
    // mCell is null both when there is no host and when the host's object is not a
    // CollectionQuery.
    mCell = host ? QueryInterface<CollectionQuery>(host->Object()) : nullptr;
    // With no host the last known owner-names setting is kept.
    if (host) mOwnerNamesShown = host->OwnerNamesShown();
    // Done before the cell check so the owner row follows the host's setting even without a cell.
    ShowText(mTexts[1]);
    if (!mCell) return;
    // setChecked fires the toggled handlers; while loading they only log and set visibility.
    for (const TextCriterion& c : mTexts) LoadText(c);
    for (DateCriterion& c : mDates) LoadDate(c);
}

void CollectionQueryCtl::LoadText(const TextCriterion& c) {
    const bool on = (*mCell.*c.def->isOn)();
    c.check->setChecked(on);
    ShowText(c);
    // An off criterion shows kComparisonIs and an empty text, not whatever the cell still stores.
    ShowComparison(c.list, on ? (*mCell.*c.def->comparison)() : QString(kComparisonIs));
    c.text->setText(on ? (*mCell.*c.def->target)() : QString());
}

void CollectionQueryCtl::LoadDate(DateCriterion& c) {
    const bool on = (*mCell.*c.def->isOn)();
    c.check->setChecked(on);
    ShowDate(c);
    ShowComparison(c.list, on ? (*mCell.*c.def->comparison)() : QString(kComparisonIs));
    if (on) {
        // The cell's target is dereferenced, so an on date criterion needs a non-null date object.
        c.editor.ShowStored(*(*mCell.*c.def->target)());
    } else {
        c.editor.ShowPresent();
    }
}

void CollectionQueryCtl::ClearQueryCtl() {
    // Each uncheck runs the toggled handler, so a criterion that is on in the cell asks for the
    // lock and is checked again if it is refused.
    for (const TextCriterion& c : mTexts) c.check->setChecked(false);
    for (const DateCriterion& c : mDates) c.check->setChecked(false);
}

std::shared_ptr<qvsearch::cCollectionQueryCtl> CollectionQueryCtl::cCollectionQueryCtl() {
    auto wrapper = std::make_shared<qvsearch::cCollectionQueryCtl>();
    wrapper->SetControl(SharedAs<CollectionQueryCtl>());
    return wrapper;
}

void CollectionQueryCtl::Validate() {
    if (!mCell) return;
    // The host's Saved state before any write; NotifyChangedIfUnsaved is given it after all
    // criteria are written.
    const bool savedBefore = HostCell().Saved();
    // Text criteria are written whole even when off, so their comparison and target follow the
    // children.
    for (const TextCriterion& c : mTexts) {
        (*mCell.*c.def->setOn)(c.check->isChecked());
        (*mCell.*c.def->setComparison)(c.list->currentText());
        (*mCell.*c.def->setTarget)(c.text->text());
    }
    for (const DateCriterion& c : mDates) {
        (*mCell.*c.def->setOn)(c.check->isChecked());
        (*mCell.*c.def->setComparison)(c.list->currentText());
        // A date target is replaced only for a criterion that is on; an off one keeps its old date
        // object.
        if ((*mCell.*c.def->isOn)()) {
            const std::shared_ptr<IQVFramework> framework = CellFramework();
            // Thrown after this criterion's on flag and comparison are already written.
            if (!framework) throw Error::MissingObject();
            (*mCell.*c.def->setTarget)(c.editor.NewTarget(*framework));
        }
    }
    NotifyChangedIfUnsaved(savedBefore);
}

// An off criterion matches whatever its list and text show. Example: cell off, box unchecked, text
// "abc" gives true; cell on with a different text gives false.
bool CollectionQueryCtl::TextShowsCell(const TextCriterion& c) const {
    const bool on = (*mCell.*c.def->isOn)();
    if (c.check->isChecked() != on) return false;
    return !on || (c.list->currentText() == (*mCell.*c.def->comparison)() &&
                   c.text->text() == (*mCell.*c.def->target)());
}

bool CollectionQueryCtl::DateShowsCell(const DateCriterion& c) const {
    const bool on = (*mCell.*c.def->isOn)();
    if (c.check->isChecked() != on) return false;
    return !on || (c.list->currentText() == (*mCell.*c.def->comparison)() &&
                   c.editor.Shows(*(*mCell.*c.def->target)()));
}

// Checks in order: no host counts as saved, an unsaved host does not, no cell counts as saved, and
// otherwise every criterion's children must match the cell.
bool CollectionQueryCtl::Saved() {
    const std::shared_ptr<IQVHostSectionCell>& host = HostCellPtr();
    if (!host) return true;
    if (!host->Saved()) return false;
    if (!mCell) return true;
    for (const TextCriterion& c : mTexts) {
        if (!TextShowsCell(c)) return false;
    }
    for (const DateCriterion& c : mDates) {
        if (!DateShowsCell(c)) return false;
    }
    return true;
}

// Writes nothing without a cell; text criteria come before date criteria.
void CollectionQueryCtl::Render(QTextCursor& range) {
    if (!mCell) return;
    QStringList lines;
    for (const TextCriterion& c : mTexts) {
        if (!(*mCell.*c.def->isOn)()) continue;
        // Each line is label + comparison + space + target; the labels already end with a space.
        lines << QString::fromLatin1(c.def->label) + (*mCell.*c.def->comparison)() +
                     QLatin1Char(' ') + (*mCell.*c.def->target)();
    }
    for (const DateCriterion& c : mDates) {
        if (!(*mCell.*c.def->isOn)()) continue;
        const std::shared_ptr<IQVDate> date = (*mCell.*c.def->target)();
        lines << QString::fromLatin1(c.def->label) + (*mCell.*c.def->comparison)() +
                     QLatin1Char(' ') + FormatDateWithBias(date->Value(), date->Bias());
    }
    WriteLines(range, lines);
}

}  // namespace qvsearch
