/*
 * Checks two editing controls that keep no settings of their own: a join-type drop-down list and
 * an unannotated-query check box. Each test makes an optional cell and a control through the
 * ControlTest fixture. It then drives the control's child widgets and reads back the cell, the
 * control's saved flag and the text that Rendered writes. For the join type, a changed selection
 * reaches the cell only on Validate, and saving through the host marks the control saved again.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTextCursor>
#include <QTextDocument>

#include "cells/JoinType.h"
#include "controls/JoinTypeCtl.h"
#include "controls/UnannotatedQueryCtl.h"
#include "fields/JoinTypeField.h"
#include "fields/UnannotatedQueryField.h"
#include "tests/controls/ControlTest.h"

namespace qvsearch {
namespace {

class SettinglessCtlsTest : public test::ControlTest {
protected:
    // Renders into a fresh, empty document, so the result holds only this control's text; an empty
    // string means the control wrote nothing.
    QString Rendered() {
        QTextDocument document;
        QTextCursor cursor(&document);
        std::dynamic_pointer_cast<IQVWordRenderer>(control)->Render(cursor);
        return document.toPlainText();
    }
    // Valid only after MakeCell has made a cell that is a JoinType.
    JoinType& Cell() { return *std::dynamic_pointer_cast<JoinType>(cell); }
};

TEST_P(SettinglessCtlsTest, JoinTypeWithoutACellShowsReplaceAndValidatesNothing) {
    const auto ctl = MakeControl<JoinTypeCtl>("JoinTypeCtl", false);
    auto* list = Child<QComboBox>("mListBox");
    // Seven entries, with index 0 selected when no cell supplies a value.
    ASSERT_EQ(list->count(), 7);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->currentText(), "Create a New Set of Search Results");
    EXPECT_EQ(list->itemText(kJoinTypeExcludeBySection),
              "Exclude Sections from the Previous Search");
    EXPECT_EQ(list->itemText(kJoinTypeRemove), "Remove from the Previous Search");
    control->SetSectionCell(nullptr);
    EXPECT_FALSE(list->isHidden()) << "no host facts: the list stays as it is";
    // With no cell, neither a changed selection nor Validate leaves the control unsaved, and
    // nothing is rendered.
    list->setCurrentIndex(3);
    control->Validate();
    EXPECT_TRUE(control->Saved());
    EXPECT_EQ(Rendered(), QString());
    EXPECT_EQ(ctl->Tag(), nullptr);
    EXPECT_FALSE(std::dynamic_pointer_cast<IQVSizingFieldCtl>(control));
}

TEST_P(SettinglessCtlsTest, JoinTypeShowsRendersAndValidatesTheCellsValue) {
    MakeCell(std::make_shared<JoinTypeField>());
    Cell().SetValue(kJoinTypeAdd);
    Cell().SetSaved(true);
    const auto ctl = MakeControl<JoinTypeCtl>("JoinTypeCtl");
    auto* list = Child<QComboBox>("mListBox");
    EXPECT_EQ(list->currentText(), "Add to the Previous Search");
    EXPECT_EQ(Rendered(), "Add to the Previous Search");
    EXPECT_TRUE(control->Saved());
    Show();
    // Key down moves the selection one entry on from Add, to the Remove entry that the later check
    // expects.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Cell().Value(), kJoinTypeAdd) << "nothing reaches the cell before Validate";
    EXPECT_FALSE(control->Saved());
    EXPECT_TRUE(recording->calls.isEmpty()) << "no write-lock steps";
    EXPECT_TRUE(EventLines().isEmpty()) << "no log lines";
    // Validate copies the selection into the cell and leaves the cell unsaved until the host saves
    // it.
    control->Validate();
    EXPECT_EQ(Cell().Value(), kJoinTypeRemove);
    EXPECT_FALSE(Cell().Saved());
    SaveThroughHost();
    EXPECT_TRUE(control->Saved());
    // A value outside the list selects nothing and survives Validate.
    Cell().SetValue(static_cast<JoinTypeEnum>(9));
    SaveThroughHost();
    // Re-reading the cell finds no entry for 9, so the list selects nothing and reports index -1.
    control->SetSectionCell(site.cell);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(control->Saved()) << "a stored value outside the list is no change";
    control->Validate();
    EXPECT_EQ(Cell().Value(), 9);
    EXPECT_TRUE(control->Saved());
    EXPECT_EQ(Rendered(), QString());
}

TEST_P(SettinglessCtlsTest, JoinTypeListShowsOnlyWhileEditingCurrentData) {
    MakeCell(std::make_shared<JoinTypeField>());
    MakeControl<JoinTypeCtl>("JoinTypeCtl");
    struct Case {
        bool editing;
        std::optional<int32_t> history;
        bool shown;
    };
    // The list shows only while the cell is being edited and has no history action; a history
    // action of 25 hides it whatever the editing flag.
    for (const Case& c : {Case{true, std::nullopt, true}, Case{false, std::nullopt, false},
                          Case{true, 25, false}, Case{false, 25, false}}) {
        SCOPED_TRACE(testing::Message() << c.editing << " " << c.history.value_or(-1));
        site.cell->editing = c.editing;
        site.cell->historyAction = c.history;
        control->SetSectionCell(site.cell);
        EXPECT_EQ(!Child<QComboBox>("mListBox")->isHidden(), c.shown);
    }
}

TEST_P(SettinglessCtlsTest, UnannotatedIsAlwaysSavedAndRendersItsCaption) {
    MakeCell(std::make_shared<UnannotatedQueryField>());
    const auto ctl = MakeControl<UnannotatedQueryCtl>("UnannotatedQueryCtl");
    auto* box = Child<QCheckBox>("mCheckBox");
    EXPECT_EQ(box->text(), "Unannotated Version Query");
    EXPECT_NE(ctl->Tag(), nullptr);
    // Toggling the box never makes the control unsaved.
    for (const bool checked : {false, true}) {
        box->setChecked(checked);
        EXPECT_TRUE(control->Saved());
    }
    control->Validate();
    EXPECT_TRUE(recording->calls.isEmpty());
    EXPECT_EQ(Rendered(), "Unannotated Version Query");
    // The check box takes the control's full width on every resize.
    QWidget* window = ctl->Widget();
    for (const int width : {500, 180}) {
        window->resize(width, 40);
        // Delivers the posted resize and layout events before the widths are compared.
        QCoreApplication::sendPostedEvents();
        window->show();
        EXPECT_EQ(box->width(), window->contentsRect().width());
    }
    // Without a cell the tag is dropped, but the caption still renders.
    control->SetSectionCell(nullptr);
    EXPECT_EQ(ctl->Tag(), nullptr);
    EXPECT_EQ(Rendered(), "Unannotated Version Query");
}

// Instantiates the parameterized suite through the project's macro, so each TEST_P runs once per
// parameter it supplies.
QVSEARCH_INSTANTIATE_DATABASE_TEST(SettinglessCtlsTest);

}  // namespace
}  // namespace qvsearch
