/*
 * Tests CollectionQueryCtl against a cell built by CollectionQueryFactory, with each test run once
 * per parameter that QVSEARCH_INSTANTIATE_DATABASE_TEST supplies. Every test builds the cell and
 * the control through the ControlTest fixture and drives child widgets found by object name. It
 * then checks four things: the event log, the host calls recorded in order (LockForWriting,
 * Changing, Changed), the cell's values after Validate, and the row stored by SaveThroughHost.
 * Tests that loop over cases call TearDown and SetUp before each case so it starts from a fresh
 * cell and control. Tests whose expectations depend on daylight saving time run inside InZone so
 * the biases are fixed.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <ctime>
#include <functional>
#include <vector>

#include "cells/CollectionQuery.h"
#include "controls/CollectionQueryCtl.h"
#include "controls/cCollectionQueryCtl.h"
#include "fields/CollectionQueryFactory.h"
#include "qvsearch/IQVFramework.h"
#include "tests/controls/ControlTest.h"
#include "util/DateUtils.h"

namespace qvsearch {
namespace {

using test::At;
using test::Event;
using test::InZone;

// Stored cell the tests load: the name and creation-date criteria are on and the owner and
// modified criteria are off. Later tests rely on its values as the state a refused edit must
// restore: 'contains', 'Abc', 'is after', 10:30 on 2024-03-05 and a bias of -60.
const char* const kStored =
    "<collectionQuery isNameSearch='true' nameComparison='contains' nameTarget='Abc'"
    " isOwnersNameSearch='false' OwnersNameComparison='is' OwnersNameTarget=''"
    " isCreationDateSearch='true' creationDateComparison='is after'"
    " creationDateTarget='2024-03-05 10:30:00' creationTimeZoneBias='-60'"
    " isModifiedDateSearch='false' modifiedDateComparison='is' modifiedDateTarget=''/>";

// Refusal the recording host returns once it is set; the framework message expected afterwards
// wraps it as "Sorry, " plus this text plus a period.
const QString kRefusal = QStringLiteral("the section is locked by Jane");

// Fixture whose helpers all act on the cell, control, site, recording and framework members that
// ControlTest sets up.
class CollectionQueryCtlTest : public test::ControlTest {
protected:
    // A null stored string leaves the cell at its defaults; the control is made after the cell so
    // that it loads that cell.
    std::shared_ptr<CollectionQueryCtl> Make(const char* stored = nullptr) {
        MakeCell(std::make_shared<CollectionQueryFactory>(), stored);
        return MakeControl<CollectionQueryCtl>("CollectionQueryCtl");
    }
    // Precondition: Make has run, so the fixture's cell is a CollectionQuery; otherwise the cast
    // yields null and the dereference fails.
    CollectionQuery& Cell() { return *std::dynamic_pointer_cast<CollectionQuery>(cell); }

    // The stored row's columns.
    host::SqlResult::Row Row(const char* columns) {
        // Looks the row up by fixed section and field keys and expects exactly one match; an empty
        // Row is returned when there is none.
        const auto rows = Rows(QStringLiteral("SELECT %1 FROM eln_collection_queries WHERE "
                                              "section_key = 12 AND field_key = 7")
                                   .arg(QString::fromLatin1(columns)))
                              .Rows();
        // More than one row would mean that saving inserted a row instead of updating the existing
        // one.
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? host::SqlResult::Row() : rows[0];
    }

    // Item texts in list order, so tests can compare both the entries and their sequence.
    static QStringList Entries(QComboBox* list) {
        QStringList entries;
        for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
        return entries;
    }
};

// Drives every kind of child the way a user would, then follows the edits from the widgets through
// Validate into the cell and through the host save into the row.
TEST_P(CollectionQueryCtlTest, UserEditsReachTheCellAndTheStoredRow) {
    // A zone with daylight saving time: in summer the bias of today differs from the bias of
    // the January date picked below.
    InZone("Europe/Berlin", [&] {
        // Make runs with no stored string, so every criterion starts off.
        Make();
        Show();
        ClearRecords();
        // Every child is looked up by object name; a renamed widget makes the lookup fail here.
        auto* nameCheck = Child<QCheckBox>("mNameCheckBox");
        auto* nameList = Child<QComboBox>("mNameComboBox");
        auto* nameText = Child<QLineEdit>("mNameTextBox");
        EXPECT_TRUE(nameList->isHidden()) << "a criterion that is off shows its check box only";

        // Checking the box reveals the comparison list and the text box and asks the host for the
        // lock.
        test::Click(nameCheck);
        EXPECT_TRUE(nameCheck->isChecked());
        EXPECT_FALSE(nameList->isHidden());
        EXPECT_FALSE(nameText->isHidden());
        // A fresh name list shows "is"; one Key_Down moves to the next entry, "starts with".
        EXPECT_EQ(nameList->currentText(), "is");
        QTest::keyClick(nameList, Qt::Key_Down);
        EXPECT_EQ(nameList->currentText(), "starts with");
        nameText->setFocus();
        // Each of the three keystrokes is a separate change, so each logs its own event and makes
        // its own lock request.
        QTest::keyClicks(nameText, "Exp");

        test::Click(Child<QCheckBox>("mCreatedCheckBox"));
        // Key_Down moves the creation list from "is" to "is before", the value checked after
        // Validate.
        QTest::keyClick(Child<QComboBox>("mCreatedComboBox"), Qt::Key_Down);
        Child<QDateTimeEdit>("mCreationDateCtl")->setDateTime(At(2024, 1, 15, 9, 45));

        EXPECT_TRUE(Cell().Saved()) << "nothing reaches the cell before Validate";
        EXPECT_EQ(
            EventLines(),
            (QStringList{Event("CollectionQueryCtl.mNameCheckBox_Click: Name Check Box Clicked"),
                         Event("CollectionQueryCtl.mNameComboBox_Click: Name Combo Box Clicked"),
                         Event("CollectionQueryCtl.mNameTextBox_Change: Name Text Box Changed"),
                         Event("CollectionQueryCtl.mNameTextBox_Change: Name Text Box Changed"),
                         Event("CollectionQueryCtl.mNameTextBox_Change: Name Text Box Changed"),
                         Event("CollectionQueryCtl.mCreatedCheckBox_Click: Created Check Box "
                               "Clicked"),
                         Event("CollectionQueryCtl.mCreatedComboBox_Click: Created Combo Box "
                               "Clicked"),
                         Event("CollectionQueryCtl.mCreationDateCtl_Change: Created Text Box "
                               "Changed")}));
        // Every change asks for the lock first: two clicks, two list changes, three keys, a date.
        QStringList expected;
        // Eight edits give sixteen calls: each edit adds the pair LockForWriting then Changing, in
        // that order.
        for (int i = 0; i < 8; ++i)
            expected << "LockForWriting"
                     << "Changing";
        EXPECT_EQ(recording->calls, expected);
        EXPECT_EQ(recording->lastCell, site.cell);

        control->Validate();
        // Validate adds exactly one call after the sixteen, and it reports no further change
        // pending.
        EXPECT_EQ(recording->calls.mid(16), QStringList{"Changed(false)"});
        EXPECT_TRUE(Cell().IsNameSearch());
        EXPECT_EQ(Cell().NameComparison(), "starts with");
        EXPECT_EQ(Cell().NameTarget(), "Exp");
        EXPECT_TRUE(Cell().IsCreationDateSearch());
        EXPECT_EQ(Cell().CreationDateComparison(), "is before");
        EXPECT_EQ(Cell().CreationDateTarget()->Value(), At(2024, 1, 15, 9, 45));
        // The bias comes from the January date that was picked, not from today; in this zone the
        // two differ in summer.
        const int16_t bias = static_cast<int16_t>(TimeZoneBiasAt(At(2024, 1, 15, 9, 45)));
        EXPECT_EQ(Cell().CreationDateTarget()->Bias(), bias);
        EXPECT_FALSE(control->Saved());

        SaveThroughHost();
        EXPECT_TRUE(control->Saved());
        const auto row =
            Row("is_name_search, name_comparison, name_target, is_creation_date_search, "
                "creation_date_comparison, creation_date_target, creation_target_time_zone_bias");
        EXPECT_EQ(row[0].toInt(), 1);
        EXPECT_EQ(row[1].toString(), "starts with");
        EXPECT_EQ(row[2].toString(), "Exp");
        EXPECT_EQ(row[3].toInt(), 1);
        EXPECT_EQ(row[4].toString(), "is before");
        // Worked example: in winter the bias is -60, so 09:45 local plus -60 minutes is stored as
        // 08:45.
        EXPECT_EQ(row[5].toDateTime(), AddMinutes(At(2024, 1, 15, 9, 45), bias)) << "UTC instant";
        EXPECT_EQ(row[6].toInt(), bias);
    });
}

// Loading a stored cell only fills the children; it must neither lock, log host calls nor show
// messages.
TEST_P(CollectionQueryCtlTest, LoadingShowsTheCellAndAsksNoLock) {
    Make(kStored);
    ClearRecords();
    // SetSectionCell runs a second time on a control that is already built, to check that
    // reloading asks for no lock.
    control->SetSectionCell(site.cell);
    EXPECT_TRUE(recording->calls.isEmpty()) << recording->calls.join(", ").toStdString();
    EXPECT_TRUE(framework->messages.isEmpty());
    EXPECT_TRUE(Child<QCheckBox>("mNameCheckBox")->isChecked());
    EXPECT_EQ(Child<QComboBox>("mNameComboBox")->currentText(), "contains");
    EXPECT_EQ(Child<QLineEdit>("mNameTextBox")->text(), "Abc");
    EXPECT_FALSE(Child<QCheckBox>("mOwnerNameCheckBox")->isChecked());
    EXPECT_TRUE(Child<QLineEdit>("mOwnerNameTextBox")->isHidden());
    EXPECT_EQ(Child<QComboBox>("mCreatedComboBox")->currentText(), "is after");
    EXPECT_EQ(Child<QDateTimeEdit>("mCreationDateCtl")->dateTime(), At(2024, 3, 5, 10, 30));
    EXPECT_TRUE(Child<QDateTimeEdit>("mLastModifiedDateCtl")->isHidden());
    // Every child now shows the cell's own words and values, so the control counts as saved.
    EXPECT_TRUE(control->Saved());
    // A fresh control loading the same cell logs the changes its children went through.
    ClearRecords();
    // A second control built on the same cell replays the loading changes as events, but still
    // records no host calls.
    MakeControl<CollectionQueryCtl>("CollectionQueryCtl");
    EXPECT_TRUE(EventLines().contains(
        Event("CollectionQueryCtl.mNameCheckBox_Click: Name Check Box Clicked")));
    EXPECT_TRUE(recording->calls.isEmpty());
}

// The bias list holds the cell's stored bias first, followed by the machine's current bias when
// the two differ.
TEST_P(CollectionQueryCtlTest, BiasListHoldsTheStoredBiasFirst) {
    const int16_t current = static_cast<int16_t>(CurrentTimeZoneBias());
    struct Case {
        int16_t stored;
        QStringList entries;
    };
    // Ensures the second case stores a bias that differs from the current one whatever zone the
    // machine is in.
    const int16_t other = current == -60 ? 300 : -60;
    // Case one: the stored bias equals the current bias, so the list has one entry. Case two: the
    // stored bias comes first and the current bias second.
    for (const Case& c : {Case{current, {FormatTimeZoneBias(current)}},
                          Case{other, {FormatTimeZoneBias(other), FormatTimeZoneBias(current)}}}) {
        SCOPED_TRACE(c.stored);
        // Resets the fixture so that each case loads its own stored cell into a fresh control.
        TearDown();
        SetUp();
        const QString stored =
            QStringLiteral(
                "<collectionQuery isCreationDateSearch='true' creationDateComparison='is'"
                " creationDateTarget='2024-03-05 00:00:00' creationTimeZoneBias='%1'/>")
                .arg(c.stored);
        Make(stored.toUtf8().constData());
        auto* list = Child<QComboBox>("mCreationBiasComboBox");
        EXPECT_EQ(Entries(list), c.entries);
        // Index 0 is selected, so the list shows the stored bias and not the machine's bias.
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(list->currentData().toInt(), c.stored);
        // The criterion that is off shows the machine's bias alone.
        EXPECT_EQ(Entries(Child<QComboBox>("mModifiedBiasComboBox")),
                  QStringList{FormatTimeZoneBias(current)});
    }
}

// Stored words that match no list entry exactly (the capitalised 'Contains', and 'on') make each
// list fall back to its first entry.
TEST_P(CollectionQueryCtlTest, WordNotInTheListSelectsTheFirstEntry) {
    Make(
        "<collectionQuery isNameSearch='true' nameComparison='Contains' nameTarget='x'"
        " isModifiedDateSearch='true' modifiedDateComparison='on' modifiedDateTarget=''/>");
    EXPECT_EQ(Child<QComboBox>("mNameComboBox")->currentText(), "contains");
    // "is" is the first entry of the modified-date list, the entry used for the unknown word 'on'.
    EXPECT_EQ(Child<QComboBox>("mLastModifiedComboBox")->currentText(), "is");
    EXPECT_EQ(Child<QDateTimeEdit>("mLastModifiedDateCtl")->text(), "None")
        << "a target without a date leaves the picker without one";
    // Because the lists differ from the cell's words, the control reports unsaved changes straight
    // after loading.
    EXPECT_FALSE(control->Saved()) << "the lists do not show the cell's words";
}

// For each kind of child, a refused lock must show a message and put the child back the way it was
// loaded, without touching the cell.
TEST_P(CollectionQueryCtlTest, RefusedLockShowsTheShortBoxAndRestoresTheChild) {
    struct Case {
        const char* name;
        std::function<void(test::ControlTest&)> act;
        std::function<bool(test::ControlTest&)> restored;
        const char* title;
    };
    // Each case supplies the edit, a check that the loaded state is back, and the expected message
    // title; only the text box case uses a different title.
    const Case cases[] = {
        {"check box",
         [](test::ControlTest& t) { test::Click(t.Child<QCheckBox>("mOwnerNameCheckBox")); },
         [](test::ControlTest& t) {
             return !t.Child<QCheckBox>("mOwnerNameCheckBox")->isChecked() &&
                    t.Child<QLineEdit>("mOwnerNameTextBox")->isHidden();
         },
         "Error Locking for Writing"},
        {"list",
         [](test::ControlTest& t) {
             QTest::keyClick(t.Child<QComboBox>("mNameComboBox"), Qt::Key_Down);
         },
         [](test::ControlTest& t) {
             return t.Child<QComboBox>("mNameComboBox")->currentText() == "contains";
         },
         "Error Locking for Writing"},
        {"text box",
         [](test::ControlTest& t) { QTest::keyClicks(t.Child<QLineEdit>("mNameTextBox"), "d"); },
         [](test::ControlTest& t) { return t.Child<QLineEdit>("mNameTextBox")->text() == "Abc"; },
         "Error Changing Text"},
        {"date picker",
         [](test::ControlTest& t) {
             t.Child<QDateTimeEdit>("mCreationDateCtl")->setDateTime(At(2023, 1, 1));
         },
         [](test::ControlTest& t) {
             return t.Child<QDateTimeEdit>("mCreationDateCtl")->dateTime() ==
                    At(2024, 3, 5, 10, 30);
         },
         "Error Locking for Writing"},
        {"bias list",
         [](test::ControlTest& t) {
             t.Child<QComboBox>("mCreationBiasComboBox")->setCurrentIndex(1);
         },
         [](test::ControlTest& t) {
             // -60 is the bias stored in kStored, and the refused edit must bring it back.
             return t.Child<QComboBox>("mCreationBiasComboBox")->currentData().toInt() == -60;
         },
         "Error Locking for Writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Make(kStored);
        Show();
        // When the machine's bias equals the stored -60, the list has only one entry and index 1
        // does not exist.
        if (std::string_view(c.name) == "bias list" &&
            Child<QComboBox>("mCreationBiasComboBox")->count() < 2) {
            continue;  // a machine at -60 now has one entry: nothing to choose
        }
        // The refusal is set before the records are cleared, so only the calls caused by the act
        // are compared.
        recording->refusal = kRefusal;
        ClearRecords();
        c.act(*this);
        // A refused lock stops the sequence: no Changing call follows the LockForWriting.
        EXPECT_EQ(recording->calls, QStringList{"LockForWriting"});
        // The message joins title, text and a trailing code with '|'.
        EXPECT_EQ(framework->messages, QStringList{QString::fromLatin1(c.title) +
                                                   "|Sorry, the section is locked by Jane.|48"});
        EXPECT_TRUE(c.restored(*this));
        // Neither the cell nor the control is left marked changed by the refused edit.
        EXPECT_TRUE(Cell().Saved());
        EXPECT_TRUE(control->Saved());
    }
}

// With editing off, a click changes only the widget: no lock is requested and no value reaches the
// cell.
TEST_P(CollectionQueryCtlTest, WithoutEditingAClickChangesOnlyTheControl) {
    Make();
    site.cell->editing = false;
    ClearRecords();
    test::Click(Child<QCheckBox>("mNameCheckBox"));
    EXPECT_TRUE(Child<QCheckBox>("mNameCheckBox")->isChecked());
    EXPECT_TRUE(recording->calls.isEmpty());
    // The click still logs its one event even though no host call follows it.
    EXPECT_EQ(EventLines().size(), 1);
    EXPECT_FALSE(Cell().IsNameSearch());
    // The checkbox now differs from the cell, so the control reports itself unsaved.
    EXPECT_FALSE(control->Saved());
}

TEST_P(CollectionQueryCtlTest, ValidateWithNoCriterionOnWritesTheFlagsAndTheWordsShown) {
    Make(kStored);
    const auto ctl = std::dynamic_pointer_cast<CollectionQueryCtl>(control);
    ClearRecords();
    // ClearQueryCtl unchecks every box; only the two boxes kStored checked actually change, so
    // only those two log a click.
    ctl->ClearQueryCtl();
    EXPECT_EQ(EventLines(),
              (QStringList{Event("CollectionQueryCtl.mNameCheckBox_Click: Name Check Box Clicked"),
                           Event("CollectionQueryCtl.mCreatedCheckBox_Click: Created Check Box "
                                 "Clicked")}))
        << "unchecking a box that is unchecked is no click";
    EXPECT_TRUE(Child<QLineEdit>("mNameTextBox")->isHidden());
    // Validate writes all four flags as off but keeps the comparison words the hidden lists still
    // show.
    control->Validate();
    EXPECT_FALSE(Cell().IsNameSearch());
    EXPECT_FALSE(Cell().IsOwnersNameSearch());
    EXPECT_FALSE(Cell().IsCreationDateSearch());
    EXPECT_FALSE(Cell().IsModifiedDateSearch());
    EXPECT_EQ(Cell().NameComparison(), "contains") << "the word the hidden list shows";
    EXPECT_EQ(Cell().CreationDateComparison(), "is after");
    // The target date of a criterion that is off is not written, so the cell keeps the date it
    // loaded.
    EXPECT_EQ(Cell().CreationDateTarget()->Value(), At(2024, 3, 5, 10, 30))
        << "the date of a criterion that is off is not written";
    EXPECT_EQ(recording->calls.last(), "Changed(false)");
    SaveThroughHost();
    // Index 1 is is_creation_date_search, the second column selected.
    EXPECT_EQ(Row("is_name_search, is_creation_date_search")[1].toInt(), 0);
}

// A bias change with the date unchanged must still lock, change the cell and reach the stored row.
TEST_P(CollectionQueryCtlTest, ABiasChangedAloneIsStored) {
    Make(kStored);
    auto* list = Child<QComboBox>("mCreationBiasComboBox");
    Show();
    // Loading and selecting the bias the cell holds change nothing.
    ClearRecords();
    // Index 0 already holds the cell's bias, so selecting it is no change and asks for no lock.
    list->setCurrentIndex(0);
    EXPECT_TRUE(recording->calls.isEmpty());
    // Adds a 300 entry only when the list lacks one; the blocker keeps the insertion from counting
    // as a change.
    const int index = list->findData(300);
    if (index < 0) {
        const QSignalBlocker blocker(list);
        list->addItem(FormatTimeZoneBias(300), 300);
    }
    list->setCurrentIndex(list->findData(300));
    // Unlike a picked date, a bias change reaches the cell at once, as the next checks show.
    EXPECT_EQ(recording->calls, (QStringList{"LockForWriting", "Changing"}));
    EXPECT_EQ(Cell().CreationDateTarget()->Bias(), 300);
    EXPECT_EQ(Cell().CreationDateTarget()->Value(), At(2024, 3, 5, 10, 30));
    EXPECT_FALSE(Cell().Saved()) << "the change reaches the saved flag";
    control->Validate();
    SaveThroughHost();
    const auto row = Row("creation_date_target, creation_target_time_zone_bias");
    // Worked example: 10:30 local plus 300 minutes is 15:30 UTC.
    EXPECT_EQ(row[0].toDateTime(), At(2024, 3, 5, 15, 30));
    EXPECT_EQ(row[1].toInt(), 300);
}

// Each newly picked date selects the bias in force on its own day, not today's bias.
TEST_P(CollectionQueryCtlTest, ANewDateTakesTheBiasInForceOnItsDay) {
    InZone("Europe/Berlin", [&] {
        Make();
        Show();
        test::Click(Child<QCheckBox>("mLastModifiedCheckBox"));
        auto* picker = Child<QDateTimeEdit>("mLastModifiedDateCtl");
        auto* list = Child<QComboBox>("mModifiedBiasComboBox");
        struct Case {
            QDateTime picked;
            int bias;
        };
        // Winter, then summer, then winter again, so the list has to follow every pick and not
        // just the first one.
        for (const Case& c : {Case{At(2024, 1, 15), -60}, Case{At(2024, 7, 15), -120},
                              Case{At(2023, 12, 24), -60}}) {
            SCOPED_TRACE(c.picked.toString(Qt::ISODate).toStdString());
            picker->setDateTime(c.picked);
            EXPECT_EQ(list->currentData().toInt(), c.bias);
        }
        picker->setDateTime(At(2024, 7, 15));
        control->Validate();
        SaveThroughHost();
        const auto row = Row("modified_date_target, modified_target_time_zone_bias");
        // Midnight on 2024-07-15 with bias -120 is 22:00 UTC on the 14th.
        EXPECT_EQ(row[0].toDateTime(), At(2024, 7, 14, 22)) << "the day starts at 22:00 UTC";
        EXPECT_EQ(row[1].toInt(), -120);
    });
}

// Typed text is taken only when Return commits it; a date that is impossible in the picker's
// locale is refused with a message.
TEST_P(CollectionQueryCtlTest, ATypedDateIsTakenAsAPickedOneAndAnImpossibleOneIsRefused) {
    struct Case {
        const char* typed;
        // An invalid QDate marks a case whose typed text must be refused.
        QDate taken;          // invalid: refused
        const char* refusal;  // the message's text
    };
    struct LocaleCases {
        const char* locale;
        std::vector<Case> cases;
        // The date the loop leaves committed last at 09:45, used for the Validate and save checks.
        QDateTime taken;  // the last date taken: a summer date in Berlin (bias -120)
    };
    const LocaleCases locales[] = {
        {"en_US",
         {{"2024-01-15", QDate(2024, 1, 15), ""},
          {"7/15/24", QDate(2024, 7, 15), ""},
          {"2024-02-30", QDate(), "\"2024-02-30\" is not a date: February 2024 has 29 days"},
          {"15/7/24", QDate(), "\"15/7/24\" is not a date: there is no month 15"}},
         At(2024, 7, 15, 9, 45)},
        {"de_DE",
         {{"15.01.24", QDate(2024, 1, 15), ""},
          {"2024-08-15", QDate(2024, 8, 15), ""},
          {"31.06.24", QDate(), "\"31.06.24\" is not a date: June 2024 has 30 days"},
          {"heute", QDate(), "\"heute\" is not a date: type one as 2024-06-30 or 30.06.24"}},
         At(2024, 8, 15, 9, 45)}};
    InZone("Europe/Berlin", [&] {
        for (const LocaleCases& l : locales) {
            SCOPED_TRACE(l.locale);
            // The old control is terminated and dropped so that a new one can be built under the
            // next locale, on the cell kept from the first round.
            if (control) {
                control->Terminate();
                control.reset();
            }
            // The pickers read the locale they were made in.
            const QLocale before;
            // The default locale is switched only while the control is built and restored at once,
            // since the pickers read it when they are made.
            QLocale::setDefault(QLocale(QString::fromLatin1(l.locale)));
            if (cell) {
                MakeControl<CollectionQueryCtl>("CollectionQueryCtl");
            } else {
                Make();
            }
            QLocale::setDefault(before);
            Show();
            test::Click(Child<QCheckBox>("mCreatedCheckBox"));
            auto* picker = Child<QDateTimeEdit>("mCreationDateCtl");
            auto* list = Child<QComboBox>("mCreationBiasComboBox");
            // Sets a known starting date that each refused case must leave in place.
            picker->setDateTime(At(2023, 3, 1, 9, 45));
            QDateTime shown = picker->dateTime();
            for (const Case& c : l.cases) {
                SCOPED_TRACE(c.typed);
                ClearRecords();
                picker->setFocus();
                QTest::keyClicks(picker, QString::fromUtf8(c.typed));
                EXPECT_EQ(picker->dateTime(), shown) << "nothing is taken while typing";
                // Return commits the typed text; processEvents lets handling that was queued by
                // the commit run before the checks.
                QTest::keyClick(picker, Qt::Key_Return);
                QCoreApplication::processEvents();
                if (c.taken.isValid()) {
                    // The typed date replaces only the day; 09:45 carries over from the date shown
                    // before.
                    shown = QDateTime(c.taken, QTime(9, 45), Qt::UTC);
                    EXPECT_EQ(picker->dateTime(), shown) << "the time of day is kept";
                    EXPECT_EQ(recording->calls, (QStringList{"LockForWriting", "Changing"}));
                    EXPECT_EQ(list->currentData().toInt(), TimeZoneBiasAt(shown));
                    EXPECT_TRUE(framework->messages.isEmpty());
                } else {
                    EXPECT_EQ(picker->dateTime(), shown);
                    // After a refusal the picker shows the last accepted date again, formatted as
                    // yyyy-MM-dd.
                    EXPECT_EQ(picker->text(), shown.toString(QStringLiteral("yyyy-MM-dd")));
                    EXPECT_TRUE(recording->calls.isEmpty());
                    EXPECT_EQ(framework->messages,
                              QStringList{QStringLiteral("Error Reading a Date|Sorry, ") +
                                          QString::fromUtf8(c.refusal) + QStringLiteral(".|48")});
                }
            }
            // Only the first locale goes on to validate and save; later rounds check typing alone.
            if (&l != &locales[0]) continue;
            // The cell and the stored row take the date as the first control left it.
            control->Validate();
            EXPECT_EQ(Cell().CreationDateTarget()->Value(), l.taken);
            EXPECT_EQ(Cell().CreationDateTarget()->Bias(), -120);
            SaveThroughHost();
            const auto row = Row("creation_date_target, creation_target_time_zone_bias");
            // Worked example: 09:45 local with bias -120 is stored as 07:45 UTC.
            EXPECT_EQ(row[0].toDateTime(), l.taken.addSecs(-2 * 3600)) << "stored in UTC";
            EXPECT_EQ(row[1].toInt(), -120);
        }
    });
}

// Each pick asks for the lock once, even though the bias list follows the pick too.
TEST_P(CollectionQueryCtlTest, PickingADateAsksForTheLockOnceAndLeavesTheCellToValidate) {
    // A winter and a summer date: whatever the season today, one of them has a bias of its own,
    // which the bias list selects without asking for the lock again or writing into the cell.
    InZone("Europe/Berlin", [&] {
        Make();
        Show();
        test::Click(Child<QCheckBox>("mCreatedCheckBox"));
        auto* picker = Child<QDateTimeEdit>("mCreationDateCtl");
        auto* list = Child<QComboBox>("mCreationBiasComboBox");
        for (const QDateTime& picked : {At(2024, 1, 15, 9, 45), At(2024, 7, 15, 9, 45)}) {
            SCOPED_TRACE(picked.toString(Qt::ISODate).toStdString());
            ClearRecords();
            picker->setDateTime(picked);
            // Only one LockForWriting and Changing pair per pick; the bias list changing along
            // with the date asks for no second lock.
            EXPECT_EQ(recording->calls, (QStringList{"LockForWriting", "Changing"}));
            EXPECT_EQ(list->currentData().toInt(), TimeZoneBiasAt(picked));
            EXPECT_TRUE(Cell().Saved()) << "nothing reaches the cell before Validate";
            // Until Validate, the pick stays in the control; the cell keeps its flag off.
            EXPECT_FALSE(Cell().IsCreationDateSearch());
        }
        control->Validate();
        // Validate takes the last pick and the bias that came with it.
        EXPECT_EQ(Cell().CreationDateTarget()->Value(), At(2024, 7, 15, 9, 45));
        EXPECT_EQ(Cell().CreationDateTarget()->Bias(), -120);
    });
}

// With no collection query cell, the control keeps its defaults, Validate and Render do nothing,
// and no host calls are made.
TEST_P(CollectionQueryCtlTest, WithoutACellTheControlKeepsItsDefaults) {
    MakeControl<CollectionQueryCtl>("CollectionQueryCtl", false);
    control->SetSectionCell(nullptr);
    EXPECT_EQ(control->SectionCell(), nullptr);
    EXPECT_TRUE(control->Saved());
    control->Validate();
    test::Click(Child<QCheckBox>("mNameCheckBox"));
    EXPECT_FALSE(Child<QComboBox>("mNameComboBox")->isHidden());
    QTextDocument document;
    QTextCursor cursor(&document);
    // Render with no cell writes nothing into the document.
    std::dynamic_pointer_cast<IQVWordRenderer>(control)->Render(cursor);
    EXPECT_TRUE(document.isEmpty());
    // A host section cell without a collection query cell: the host's facts still apply.
    site.cell->ownerNamesShown = false;
    control->SetSectionCell(site.cell);
    EXPECT_TRUE(Child<QCheckBox>("mOwnerNameCheckBox")->isHidden());
    EXPECT_TRUE(control->Saved());
    control->Validate();
    // Neither loading the host cell nor Validate leads to any host call.
    EXPECT_TRUE(recording->calls.isEmpty());
}

// When owner names are hidden, the checkbox, list and text box are all hidden, even though the
// stored criterion is on.
TEST_P(CollectionQueryCtlTest, HiddenOwnerNamesHideTheWholeOwnerRow) {
    site.cell->ownerNamesShown = false;
    Make(
        "<collectionQuery isOwnersNameSearch='true' OwnersNameComparison='is'"
        " OwnersNameTarget='Smith'/>");
    for (const char* name : {"mOwnerNameCheckBox", "mOwnerNameComboBox", "mOwnerNameTextBox"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Child<QWidget>(name)->isHidden());
    }
    // Hiding a child does not change its value: the checkbox still shows the stored flag.
    EXPECT_TRUE(Child<QCheckBox>("mOwnerNameCheckBox")->isChecked());
}

// Render writes the cell's criteria that are on, one paragraph each, and skips the criteria that
// are off.
TEST_P(CollectionQueryCtlTest, RenderWritesTheCellsCriteriaOnePerParagraph) {
    Make(
        "<collectionQuery isNameSearch='true' nameComparison='contains' nameTarget='Abc'"
        " isOwnersNameSearch='true' OwnersNameComparison='is' OwnersNameTarget='Smith'"
        " isCreationDateSearch='false' creationDateComparison='is'"
        " isModifiedDateSearch='true' modifiedDateComparison='is before'"
        " modifiedDateTarget='2024-03-01 00:00:00' modifiedTimeZoneBias='-60'/>");
    // What the controls show is not rendered; the cell is.
    QTest::keyClicks(Child<QLineEdit>("mNameTextBox"), "zzz");
    QTextDocument document;
    QTextCursor cursor(&document);
    // The text typed into the box does not reach the cell before Validate, so it is not rendered.
    std::dynamic_pointer_cast<IQVWordRenderer>(control)->Render(cursor);
    // The modified date is rendered with an offset of +0100 for a bias of -60.
    EXPECT_EQ(document.toPlainText(),
              "Name contains Abc\nOwner's Last Name is Smith\n"
              "Last Modified Date is before 2024-03-01 00:00:00 +0100");
    EXPECT_EQ(document.blockCount(), 3);
}

// The layout in twips is the least the control takes; where the font needs more room for a
// caption or a list entry, its column grows and the columns to its right move along.
TEST_P(CollectionQueryCtlTest, TheTwipsLayoutIsTheLeastAndCaptionsFitTheFont) {
    // Layout sizes are given in twips, 1440 to the inch.
    const auto ctl = Make();
    QWidget* window = ctl->Widget();
    EXPECT_EQ(ctl->MinWidth(), 6015);
    EXPECT_GE(ctl->PreferredWidth(), 6015);
    EXPECT_EQ(ctl->MaxWidth(), ctl->PreferredWidth());
    EXPECT_EQ(ctl->MinHeight(), 1395);
    EXPECT_GE(ctl->PreferredHeight(), 1395);
    // Worked example: at 96 dpi, 6015 twips becomes qRound(6015 * 96 / 1440) = 401 pixels.
    const auto pixels = [&](int32_t twips) { return qRound(twips * window->logicalDpiX() / 1440.0); };
    EXPECT_EQ(window->width(), pixels(ctl->PreferredWidth()));
    const QRect bias = Child<QWidget>("mModifiedBiasComboBox")->geometry();
    // 5160 twips is the least x position; wider captions or entries to its left push the list
    // further right.
    EXPECT_GE(bias.x(), pixels(5160));
    EXPECT_GE(bias.y(), qRound(1080.0 * window->logicalDpiY() / 1440));
    // Every caption and every list shows whole, inside the window; columns stay aligned.
    for (const char* name : {"mNameCheckBox", "mOwnerNameCheckBox", "mCreatedCheckBox",
                             "mLastModifiedCheckBox", "mNameComboBox", "mCreatedComboBox",
                             "mCreationBiasComboBox", "mModifiedBiasComboBox",
                             "mCreationDateCtl"}) {
        SCOPED_TRACE(name);
        const QWidget* child = Child<QWidget>(name);
        // Every child is at least as wide as its size hint, so no caption or entry is cut off.
        EXPECT_GE(child->width(), child->sizeHint().width());
        EXPECT_LE(child->geometry().right(), window->width());
    }
    // The lists of different rows start at the same x, so the columns stay aligned as they grow.
    EXPECT_EQ(Child<QWidget>("mNameComboBox")->x(), Child<QWidget>("mCreatedComboBox")->x());
    EXPECT_EQ(Child<QWidget>("mCreationBiasComboBox")->x(), bias.x());
    // Saves an image of the layout to inspect by eye; nothing is compared against it.
    test::SaveScreenshot(window, QStringLiteral("CollectionQueryCtl_FitsTheFont"));
    EXPECT_EQ(Child<QCheckBox>("mLastModifiedCheckBox")->text(), "Last Modified Date");
    EXPECT_EQ(Entries(Child<QComboBox>("mOwnerNameComboBox")),
              (QStringList{"contains", "is", "starts with", "ends with"}));
    EXPECT_EQ(Entries(Child<QComboBox>("mCreatedComboBox")),
              (QStringList{"is", "is before", "is after"}));
}

// Text still being composed by an input method is committed when the focus leaves, and then counts
// as a single change.
TEST_P(CollectionQueryCtlTest, ACompositionIsCommittedBeforeTheTextBoxLosesTheFocus) {
    Make();
    Show();
    test::Click(Child<QCheckBox>("mNameCheckBox"));
    auto* text = Child<QLineEdit>("mNameTextBox");
    text->setFocus();
    ASSERT_TRUE(text->hasFocus());
    ClearRecords();
    // An event with composing text and no commit string: the box does not take the text in yet.
    QInputMethodEvent composing(QString::fromUtf8("\u5B9F\u9A13"), {});
    QCoreApplication::sendEvent(text, &composing);
    EXPECT_EQ(text->text(), QString()) << "a composition is not yet text";
    // Moving the focus commits the composition, which leads to one change event, one lock request
    // and the text.
    Child<QCheckBox>("mCreatedCheckBox")->setFocus();
    EXPECT_EQ(text->text(), QString::fromUtf8("\u5B9F\u9A13"));
    EXPECT_EQ(EventLines(),
              QStringList{Event("CollectionQueryCtl.mNameTextBox_Change: Name Text Box Changed")});
    EXPECT_EQ(recording->calls, (QStringList{"LockForWriting", "Changing"}));
    control->Validate();
    // The committed text reaches the cell through Validate, the same way typed text does.
    EXPECT_EQ(Cell().NameTarget(), QString::fromUtf8("\u5B9F\u9A13"));
}

// Each call creates a new wrapper, and every wrapper refers back to the same control.
TEST_P(CollectionQueryCtlTest, WrappersReferToTheControl) {
    const auto ctl = Make();
    const auto first = ctl->cCollectionQueryCtl();
    const auto second = ctl->cCollectionQueryCtl();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->CollectionQueryCtl(), ctl);
    EXPECT_EQ(second->CollectionQueryCtl(), ctl);
    EXPECT_EQ(first->TypeName(), "cCollectionQueryCtl");
}

// TEST_P tests run only once instantiated; this macro supplies the parameters of the suite.
QVSEARCH_INSTANTIATE_DATABASE_TEST(CollectionQueryCtlTest);

}  // namespace
}  // namespace qvsearch
