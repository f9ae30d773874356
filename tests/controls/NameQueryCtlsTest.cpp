/*
 * Tests the state and collection type name criterion controls together, running most tests once
 * per kind with a fresh fixture between kinds. Each control is made on a cell loaded from a stored
 * row and driven by simulated mouse and key input. The tests check the logged events, the site
 * calls (lock, change notice, size, permission) in order, and what reaches the cell and, through
 * the host's save path, the stored row. Refused editing, refused locks, past versions, the state
 * control's date, bias and sizing, rendering, locale fonts and the state control's wrappers are
 * each covered.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

#include "cells/CollectionTypeQuery.h"
#include "cells/StateQuery.h"
#include "controls/CollectionTypeQueryCtl.h"
#include "controls/StateQueryCtl.h"
#include "controls/cStateQueryCtl.h"
#include "fields/CollectionTypeField.h"
#include "fields/StateQueryField.h"
#include "tests/controls/ControlTest.h"
#include "util/DateUtils.h"
#include "util/WidgetFontObject.h"

namespace qvsearch {
namespace {

using test::At;
using test::Event;
using test::InZone;

// Saved into the row before the control loads, as an earlier session would have left it.
const char* const kStoredState =
    "<stateQuery isSearch='true' nameComparison='is' targetName='Signed'"
    " targetDate='2024-03-05 00:00:00' timeZoneBias='-60'/>";
const char* const kStoredType =
    "<collectionTypeQuery isSearch='true' nameComparison='ends with' targetName='Exp'/>";

// What differs between the two controls of a name criterion.
struct NameCtlKind {
    // The class name given to the factory.
    const char* className;
    // Object name of the control's is-search check box.
    const char* checkName;
    const char* stored;
    std::function<std::shared_ptr<QueryField>()> makeField;
    // The table whose row for section 12, field 7 holds the stored criterion.
    const char* table;
    // Title of the message box shown when a lock is refused after a pick from the comparison list.
    const char* listTitle;  // %1: the list's text
};

const NameCtlKind kState = {
    "StateQueryCtl",     "mStateCheckBox",
    kStoredState,        [] { return std::make_shared<StateQueryField>(); },
    "eln_state_queries", "Error Locking for Writing (Combo Box Value is %1)"};
const NameCtlKind kType = {"CollectionTypeQueryCtl",
                           "mCollectionTypeCheckBox",
                           kStoredType,
                           [] { return std::make_shared<CollectionTypeField>(); },
                           "eln_collection_type_queries",
                           "Error Locking for Writing"};

class NameQueryCtlsTest : public test::ControlTest {
protected:
    // Runs the body for the state kind and then the type kind. TearDown and SetUp run between them
    // so the second kind starts clean; the fixture's own TearDown follows the last kind.
    void ForEachKind(const std::function<void(const NameCtlKind&)>& body) {
        bool first = true;
        for (const NameCtlKind* kind : {&kState, &kType}) {
            SCOPED_TRACE(kind->className);
            if (!first) {
                TearDown();
                SetUp();
            }
            first = false;
            body(*kind);
        }
    }

    void Make(const NameCtlKind& kind, const char* stored) {
        MakeCell(kind.makeField(), stored);
        MakeControl<IQVFieldCtl>(kind.className);
    }

    std::shared_ptr<StateQuery> State() { return std::dynamic_pointer_cast<StateQuery>(cell); }

    // Expects exactly one stored row for the cell. When there is none, the failed expectation is
    // reported and an empty row is returned.
    host::SqlResult::Row Row(const NameCtlKind& kind, const char* columns) {
        const auto rows =
            Rows(QStringLiteral("SELECT %1 FROM %2 WHERE section_key = 12 AND "
                                "field_key = 7")
                     .arg(QString::fromLatin1(columns), QString::fromLatin1(kind.table)))
                .Rows();
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? host::SqlResult::Row() : rows[0];
    }

    // Builds the event line that the control logs: prefix, class name, ".", procedure, ": " and
    // description.
    QString Logged(const NameCtlKind& kind, const char* procedure, const char* description) {
        return Event("") + QString::fromLatin1(kind.className) + QLatin1Char('.') +
               QString::fromLatin1(procedure) + QStringLiteral(": ") +
               QString::fromLatin1(description);
    }
};

// Each user edit asks for the write lock and then sends Changing. The edits are the check box
// click, one key on the comparison list and two typed characters (one change each), so four pairs.
// The state control adds SizeChanged after the first pair, since checking changes its layout, and
// a fifth pair for the date.
TEST_P(NameQueryCtlsTest, UserEditsReachTheCellAndTheStoredRow) {
    // A zone with daylight saving time: in summer the bias of today differs from the bias of
    // the February date picked below.
    InZone("Europe/Berlin", [&] {
        ForEachKind([&](const NameCtlKind& kind) {
            Make(kind, nullptr);
            Show();
            ClearRecords();
            test::Click(Child<QCheckBox>(kind.checkName));
            QTest::keyClick(Child<QComboBox>("mNameComparisonComboBox"), Qt::Key_Up);
            QTest::keyClicks(Child<QLineEdit>("mNameTextBox"), "Ok");
            QStringList lines = {
                Logged(kind, (std::string(kind.checkName) + "_Click").c_str(),
                       "Is Search Check Box Clicked"),
                Logged(kind, "mNameComparisonComboBox_Click", "Name Comparison Combo Box Clicked"),
                Logged(kind, "mNameTextBox_Change", "Name Text Box Changed"),
                Logged(kind, "mNameTextBox_Change", "Name Text Box Changed")};
            QStringList calls;
            for (int i = 0; i < 4; ++i)
                calls << "LockForWriting"
                      << "Changing";
            if (&kind == &kState) {
                // Index 2 falls right after the check box click's LockForWriting and Changing.
                calls.insert(2, "SizeChanged");
                Child<QDateTimeEdit>("mTargetDateCtl")->setDateTime(At(2024, 2, 29, 12));
                lines << Logged(kind, "mTargetDateCtl_Change", "Target Date Control Changed");
                calls << "LockForWriting"
                      << "Changing";
            }
            EXPECT_EQ(EventLines(), lines);
            EXPECT_EQ(recording->calls, calls);
            // Edits do not mark the cell unsaved until Validate, which sends Changed(false); only
            // the host's save path then makes the control saved again.
            EXPECT_TRUE(cell->Saved());
            control->Validate();
            EXPECT_EQ(recording->calls.last(), "Changed(false)");
            EXPECT_TRUE(!control->Saved());
            SaveThroughHost();
            EXPECT_TRUE(control->Saved());
            const auto row = Row(kind, "is_search, name_comparison, target_name");
            EXPECT_EQ(row[0].toInt(), 1);
            EXPECT_EQ(row[1].toString(), "contains");
            EXPECT_EQ(row[2].toString(), "Ok");
            if (&kind == &kState) {
                // The stored date is the value shifted by the bias; for example, a bias of -60
                // stores 11:00 for 12:00.
                const int bias = TimeZoneBiasAt(At(2024, 2, 29, 12));
                EXPECT_EQ(State()->TargetDate()->Value(), At(2024, 2, 29, 12));
                EXPECT_EQ(State()->TargetDate()->Bias(), bias);
                const auto date = Row(kind, "target_date, time_zone_bias");
                EXPECT_EQ(date[0].toDateTime(), AddMinutes(At(2024, 2, 29, 12), bias));
                EXPECT_EQ(date[1].toInt(), bias);
            }
        });
    });
}

// Loading a stored criterion logs the text box change but asks for no lock: only IsEditable,
// preceded by SizeChanged for the state control.
TEST_P(NameQueryCtlsTest, LoadingLogsButAsksNoLockAndAsksForPermissionOnce) {
    ForEachKind([&](const NameCtlKind& kind) {
        MakeCell(kind.makeField(), kind.stored);
        ClearRecords();
        MakeControl<IQVFieldCtl>(kind.className);
        QStringList calls = {"IsEditable"};
        if (&kind == &kState) calls.prepend("SizeChanged");
        EXPECT_EQ(recording->calls, calls);
        EXPECT_TRUE(
            EventLines().contains(Logged(kind, "mNameTextBox_Change", "Name Text Box Changed")));
        EXPECT_TRUE(Child<QCheckBox>(kind.checkName)->isChecked());
        EXPECT_EQ(Child<QLineEdit>("mNameTextBox")->text(), &kind == &kState ? "Signed" : "Exp");
        EXPECT_TRUE(control->Saved());
    });
}

// A refused site answer disables the check box and makes the text read-only. The comparison list
// stays enabled and visible, but the control puts back any pick. Loading the cell again with
// permission enables everything again.
TEST_P(NameQueryCtlsTest, RefusedEditingDisablesAndLocksButHidesNothing) {
    ForEachKind([&](const NameCtlKind& kind) {
        recording->editable = false;
        Make(kind, kind.stored);
        Show();
        auto* list = Child<QComboBox>("mNameComparisonComboBox");
        auto* text = Child<QLineEdit>("mNameTextBox");
        EXPECT_FALSE(Child<QCheckBox>(kind.checkName)->isEnabled());
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_TRUE(list->isEnabled()) << "locked, not disabled";
        EXPECT_FALSE(list->isHidden());
        EXPECT_FALSE(text->isHidden());
        const QString shown = list->currentText();
        // Neither the key nor the mouse may change the shown comparison.
        QTest::keyClick(list, Qt::Key_Up);
        QTest::mouseClick(list, Qt::LeftButton);
        QTest::keyClicks(text, "x");
        test::Click(Child<QCheckBox>(kind.checkName));
        EXPECT_TRUE(Child<QCheckBox>(kind.checkName)->isChecked());
        EXPECT_EQ(list->currentText(), shown);
        EXPECT_EQ(text->text(), &kind == &kState ? "Signed" : "Exp");
        if (&kind == &kState) {
            EXPECT_FALSE(Child<QDateTimeEdit>("mTargetDateCtl")->isEnabled());
            EXPECT_FALSE(Child<QDateTimeEdit>("mTargetDateCtl")->isHidden());
        }
        // Allowed again on the next load.
        recording->editable = true;
        control->SetSectionCell(site.cell);
        EXPECT_TRUE(Child<QCheckBox>(kind.checkName)->isEnabled());
        EXPECT_FALSE(text->isReadOnly());
        QTest::keyClick(list, Qt::Key_Up);
        EXPECT_NE(list->currentText(), shown);
    });
}

// Covers both ways of refusing: the site says no, or the cell is not being edited and shows a past
// version. In either case neither a key nor a set index changes the bias of 300, and no lock is
// asked for.
TEST_P(NameQueryCtlsTest, TheBiasListOfACellThatMayNotBeEditedChangesNothing) {
    // A stored bias of 300 minutes: the list holds it and the bias of today, whatever the zone.
    const char* const stored =
        "<stateQuery isSearch='true' nameComparison='is' targetName='Signed'"
        " targetDate='2024-03-05 00:00:00' timeZoneBias='300'/>";
    struct Case {
        const char* what;
        bool editable;  // the site's answer
        bool editing;   // false: the cell shows a past version
    };
    for (const Case& c :
         {Case{"refused by the site", false, true}, Case{"a past version", true, false}}) {
        SCOPED_TRACE(c.what);
        MakeCell(kState.makeField(), stored);
        site.cell->editing = c.editing;
        recording->editable = c.editable;
        MakeControl<IQVFieldCtl>(kState.className);
        Show();
        auto* list = Child<QComboBox>("mTargetBiasComboBox");
        // Two entries: the stored bias and the bias of today.
        ASSERT_EQ(list->count(), 2);
        ClearRecords();
        QTest::keyClick(list, Qt::Key_Down);
        if (c.editable) {
            // Only a change that is not the user's reaches the list of a past version.
            list->setCurrentIndex(1);
        }
        EXPECT_EQ(list->currentData().toInt(), 300);
        EXPECT_EQ(State()->TargetDate()->Bias(), 300);
        EXPECT_TRUE(State()->Saved());
        EXPECT_FALSE(recording->calls.contains("LockForWriting"));
        Screenshot(test::TestName() + QStringLiteral("-") + QString::fromLatin1(c.what));
        TearDown();
        SetUp();
    }
}

// The site throws on LockForWriting. A comparison pick shows a box titled with the picked text and
// puts back the stored choice; typing shows the generic title. Each message is "title|text|48",
// and the cell stays saved.
TEST_P(NameQueryCtlsTest, RefusedLockShowsItsBoxAndRestores) {
    ForEachKind([&](const NameCtlKind& kind) {
        Make(kind, kind.stored);
        Show();
        recording->refusal = QStringLiteral("section 12 is being edited by Jane");
        auto* list = Child<QComboBox>("mNameComparisonComboBox");
        const QString stored = list->currentText();
        ClearRecords();
        QTest::keyClick(list, Qt::Key_Up);
        // The item just above the stored one, which is what Key_Up selected.
        const QString picked = list->itemText(list->findText(stored) - 1);
        EXPECT_EQ(framework->messages,
                  QStringList{QString::fromLatin1(kind.listTitle).replace("%1", picked) +
                              "|Sorry, section 12 is being edited by Jane.|48"});
        EXPECT_EQ(list->currentText(), stored);
        framework->messages.clear();
        QTest::keyClicks(Child<QLineEdit>("mNameTextBox"), "x");
        EXPECT_EQ(framework->messages,
                  QStringList{"Error Locking for Writing|Sorry, section 12 is being edited by "
                              "Jane.|48"});
        EXPECT_TRUE(cell->Saved());
        EXPECT_TRUE(control->Saved());
    });
}

// Sizes are in units of 1/1440 inch: at 96 dpi, 675 gives 45 pixels. After ClearQueryCtl the
// minimum, preferred and maximum heights are all 315, which is 21 pixels. The date row is then
// hidden.
TEST_P(NameQueryCtlsTest, UncheckingTheStateShrinksTheControl) {
    Make(kState, kStoredState);
    const auto sizing = std::dynamic_pointer_cast<IQVSizingFieldCtl>(control);
    QWidget* window = std::dynamic_pointer_cast<IQVControl>(control)->Widget();
    EXPECT_EQ(sizing->PreferredHeight(), 675);
    EXPECT_EQ(sizing->MinWidth(), 5655);
    EXPECT_GE(sizing->MaxWidth(), 5655);
    // "as of" shows whole beside its date.
    EXPECT_GE(Child<QLabel>("mAsOfLabel")->width(), Child<QLabel>("mAsOfLabel")->sizeHint().width());
    EXPECT_EQ(window->height(), qRound(675.0 * window->logicalDpiY() / 1440));
    EXPECT_FALSE(Child<QLabel>("mAsOfLabel")->isHidden());
    ClearRecords();
    std::dynamic_pointer_cast<StateQueryCtl>(control)->ClearQueryCtl();
    EXPECT_EQ(recording->calls, (QStringList{"LockForWriting", "Changing", "SizeChanged"}));
    for (auto answer : {&IQVSizingFieldCtl::MinHeight, &IQVSizingFieldCtl::PreferredHeight,
                        &IQVSizingFieldCtl::MaxHeight}) {
        EXPECT_EQ((*sizing.*answer)(), 315);
    }
    EXPECT_EQ(window->height(), qRound(315.0 * window->logicalDpiY() / 1440));
    EXPECT_TRUE(Child<QLabel>("mAsOfLabel")->isHidden());
    EXPECT_TRUE(Child<QDateTimeEdit>("mTargetDateCtl")->isHidden());
    EXPECT_TRUE(Child<QComboBox>("mTargetBiasComboBox")->isHidden());
}

// The picker's minimum date shows "None". Validate turns it into the zero date with bias 0, and
// both stored columns become NULL.
TEST_P(NameQueryCtlsTest, APickerWithoutADateStoresTheZeroDate) {
    Make(kState, kStoredState);
    auto* picker = Child<QDateTimeEdit>("mTargetDateCtl");
    picker->setDateTime(picker->minimumDateTime());
    EXPECT_EQ(picker->text(), "None");
    control->Validate();
    EXPECT_TRUE(IsZeroDate(State()->TargetDate()->Value()));
    EXPECT_EQ(State()->TargetDate()->Bias(), 0);
    SaveThroughHost();
    const auto row = Row(kState, "target_date, time_zone_bias");
    EXPECT_TRUE(row[0].isNull());
    EXPECT_TRUE(row[1].isNull());
}

// The item is added with signals blocked, so that adding it is not an edit; selecting it alone
// must then unsave the cell and store 300.
TEST_P(NameQueryCtlsTest, AStateBiasChangedAloneIsStored) {
    Make(kState, kStoredState);
    auto* list = Child<QComboBox>("mTargetBiasComboBox");
    {
        const QSignalBlocker blocker(list);
        list->addItem(FormatTimeZoneBias(300), 300);
    }
    list->setCurrentIndex(list->count() - 1);
    EXPECT_FALSE(cell->Saved());
    EXPECT_EQ(State()->TargetDate()->Bias(), 300);
    SaveThroughHost();
    EXPECT_EQ(Row(kState, "time_zone_bias")[0].toInt(), 300);
}

// A checked criterion renders one line of text. Unchecking it and validating makes Render write
// nothing.
TEST_P(NameQueryCtlsTest, RenderWritesTheCell) {
    ForEachKind([&](const NameCtlKind& kind) {
        Make(kind, kind.stored);
        QTextDocument document;
        QTextCursor cursor(&document);
        std::dynamic_pointer_cast<IQVWordRenderer>(control)->Render(cursor);
        EXPECT_EQ(document.toPlainText(),
                  &kind == &kState ? "State Name as of 2024-03-05 00:00:00 +0100 is Signed"
                                   : "Collection Type Name ends with Exp");
        control->SetSectionCell(site.cell);
        Child<QCheckBox>(kind.checkName)->setChecked(false);
        control->Validate();
        QTextDocument empty;
        QTextCursor emptyCursor(&empty);
        std::dynamic_pointer_cast<IQVWordRenderer>(control)->Render(emptyCursor);
        EXPECT_TRUE(empty.isEmpty());
    });
}

// For each default locale, every direct child but mAsOfLabel takes the case's face, size and
// charset property and is not bold; an empty face keeps the default family. mAsOfLabel keeps the
// default family and has no charset property. The state control has 6 direct children, the type
// control 3.
TEST_P(NameQueryCtlsTest, ControlsTakeTheFontOfTheUsersLanguage) {
    struct Case {
        QLocale locale;
        QString face;  // empty: the default family stays
        int size;
        int charset;
    };
    const Case cases[] = {
        {QLocale(QLocale::Japanese, QLocale::Japan),
         QString::fromUtf8("\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"), 9, 128},
        {QLocale(QLocale::Chinese, QLocale::HongKong), QString(), 8, 1},
    };
    const QLocale before;
    const QString defaultFamily = QApplication::font().family();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        ForEachKind([&](const NameCtlKind& kind) {
            Make(kind, kind.stored);
            const QList<QWidget*> children =
                std::dynamic_pointer_cast<IQVControl>(control)->Widget()->findChildren<QWidget*>(
                    Qt::FindDirectChildrenOnly);
            EXPECT_EQ(children.size(), &kind == &kState ? 6 : 3);
            for (QWidget* child : children) {
                SCOPED_TRACE(child->objectName().toStdString());
                if (child->objectName() == "mAsOfLabel") {
                    EXPECT_EQ(child->font().family(), defaultFamily);
                    EXPECT_FALSE(child->property(WidgetFontObject::kCharsetProperty).isValid());
                    continue;
                }
                EXPECT_EQ(child->font().family(), c.face.isEmpty() ? defaultFamily : c.face);
                EXPECT_EQ(child->font().pointSize(), c.size);
                EXPECT_FALSE(child->font().bold());
                EXPECT_EQ(child->property(WidgetFontObject::kCharsetProperty).toInt(), c.charset);
            }
        });
        // Each locale starts on a fresh fixture; the default locale is restored once after the
        // loop.
        TearDown();
        SetUp();
    }
    QLocale::setDefault(before);
}

// Each read of cStateQueryCtl makes a new wrapper holding one reference to the control, so
// releasing one wrapper lowers use_count by exactly one.
TEST_P(NameQueryCtlsTest, WrappersOfTheStateControlAreNewOnEveryRead) {
    Make(kState, kStoredState);
    const auto ctl = std::dynamic_pointer_cast<StateQueryCtl>(control);
    auto first = ctl->cStateQueryCtl();
    const auto second = ctl->cStateQueryCtl();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->StateQueryCtl(), ctl);
    EXPECT_EQ(second->StateQueryCtl(), ctl);
    const long held = ctl.use_count();
    first.reset();
    EXPECT_EQ(ctl.use_count(), held - 1) << "each wrapper holds the control once";
}

// Instantiates the suite over the macro's database parameters.
QVSEARCH_INSTANTIATE_DATABASE_TEST(NameQueryCtlsTest);

}  // namespace
}  // namespace qvsearch
