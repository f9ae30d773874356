/*
 * Tests the configuration dialog that both the collection and the section search engine open from
 * Properties. Each test creates an empty search and seeds the engine's target collection type
 * through its own Load. It then drives the modal dialog with DriveModalDialog, reads the label and
 * combo box, and picks an entry. Afterwards it checks the config_xml the host stored in
 * eln_searches. Confirming, cancelling by button or Escape, a forced save failure and a child
 * process without widgets are covered, and the recording UI's messages must stay empty unless a
 * failure is expected.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdio>
#include <pugixml.hpp>
#include <stdexcept>

#include "support/HostEngineTest.h"
#include "host/db/Database.h"
#include "host/model/HostSearch.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/ChildTest.h"
#include "support/ModalDialog.h"
#include "support/Screenshot.h"

namespace qvsearch::test {
namespace {

// Reported messages have the form "title|text", so the checks compare against this title followed
// by a bar.
const QString kTitle = QStringLiteral("Error Setting Collection Search Engine Properties");
// Both engine classes share the dialog, so most tests repeat their checks for each of them.
const char* const kEngineClasses[] = {"CollectionSearchEngine", "SectionSearchEngine"};

// The engines' configuration dialog as the reference host shows it: the engine's Properties
// opens it modally, the test reads and answers it, and what the user chose reaches
// eln_searches.config_xml through the host's save of configuration objects.
class CollectionSearchDialogTest : public HostEngineTest {
protected:
    // Stores the engine's configuration through its own Save: targetXml is the
    // "targetCollectionType" element, or "" for none.
    static void Configure(host::HostSearch& search, const QString& targetXml) {
        // The fragment is wrapped in the same collectionSearchEngine root that a save writes, so
        // an empty targetXml loads as an engine with no target.
        pugi::xml_document document;
        const QByteArray text = (QStringLiteral("<collectionSearchEngine>") + targetXml +
                                 QStringLiteral("</collectionSearchEngine>"))
                                    .toUtf8();
        // ASSERT in a void helper returns only from the helper, so a parse failure records a
        // failure but the calling test keeps running.
        ASSERT_TRUE(document.load_buffer(text.constData(), static_cast<size_t>(text.size())));
        search.Engine()->Load(document.document_element());
    }

    // The stored config_xml of the search's row; "NULL" for none.
    QString Stored(const host::HostSearch& search) {
        // A NULL column becomes the string "NULL", so cases compare a single QString whether or
        // not anything was stored.
        const QVariant value = Db().QueryValue(
            QStringLiteral("SELECT config_xml FROM eln_searches WHERE primary_key = %1")
                .arg(search.Key()));
        return value.isNull() ? QStringLiteral("NULL") : value.toString();
    }

    // The entries of the dialog's list as "text=key", in order.
    static QStringList Entries(const QComboBox& list) {
        QStringList entries;
        for (int i = 0; i < list.count(); ++i) {
            // The empty entry with key 0 reads "=0", and Person reads "Person=4".
            entries << list.itemText(i) + QLatin1Char('=') + list.itemData(i).toString();
        }
        return entries;
    }

    static QComboBox& List(QDialog& dialog) {
        auto* list = dialog.findChild<QComboBox*>(QStringLiteral("mTargetCollectionTypeComboBox"));
        // Returning a reference rules out ASSERT macros, which need a void function, so a missing
        // widget is reported by throwing.
        if (!list) throw std::runtime_error("the dialog has no mTargetCollectionTypeComboBox");
        return *list;
    }

    static void Press(QDialog& dialog, const char* button) {
        auto* found = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
        if (!found) throw std::runtime_error(std::string("the dialog has no ") + button);
        // A real click lets the dialog's own OK or Cancel handling run, including the save.
        QTest::mouseClick(found, Qt::LeftButton);
    }
};

// These are the host's types in list order. Without the empty entry, index 0 is Experiment and
// index 3 is Person; with it, Person moves to index 4.
const QStringList kAllTypes = {QStringLiteral("Experiment=1"),
                               QStringLiteral("Saved Collection Search Results=2"),
                               QStringLiteral("Saved Section Search Results=3"),
                               QStringLiteral("Person=4"), QStringLiteral("Search Form=5")};

TEST_P(CollectionSearchDialogTest, ShowsTheTargetTypeAndStoresTheChoice) {
    struct Case {
        const char* name;
        QString stored;       // the target before the dialog
        QStringList entries;  // what the dialog lists
        int selected;         // and selects
        int choice;           // the entry the user picks before OK
        QString storedAfter;  // config_xml afterwards
    };
    const QString experiment = QStringLiteral(
        "<collectionSearchEngine><targetCollectionType key=\"1\"/>"
        "</collectionSearchEngine>");
    const QString person = QStringLiteral(
        "<collectionSearchEngine><targetCollectionType key=\"4\"/>"
        "</collectionSearchEngine>");
    // As a worked case, "target Experiment" stores key 1, so the list has no empty entry and index
    // 0 is selected. Picking index 3 then stores Person's key 4. In "no target", index 0 is the
    // "=0" entry, and confirming it leaves config_xml NULL.
    const Case cases[] = {
        // No target type: an empty entry first and selected; confirming it keeps key 0.
        {"no target", QString(), QStringList{QStringLiteral("=0")} + kAllTypes, 0, 0,
         QStringLiteral("NULL")},
        {"no target then Person", QString(), QStringList{QStringLiteral("=0")} + kAllTypes, 0, 4,
         person},
        // A target among the host's types: selected, no empty entry.
        {"target Experiment", QStringLiteral("<targetCollectionType key=\"1\"/>"), kAllTypes, 0, 3,
         person},
        {"target Person by name", QStringLiteral("<targetCollectionType name=\"Person\"/>"),
         kAllTypes, 3, 0, experiment},
        // A stored type that no longer resolves: the empty entry and the full list; confirming
        // the empty entry removes the target.
        {"unknown target", QStringLiteral("<targetCollectionType key=\"99\"/>"),
         QStringList{QStringLiteral("=0")} + kAllTypes, 0, 0, QStringLiteral("NULL")},
    };
    for (const char* engineClass : kEngineClasses) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(engineClass) + ": " + c.name);
            // Each case gets a fresh search, so one case's stored row never feeds the next.
            const std::shared_ptr<host::HostSearch> search = EmptySearch(engineClass);
            Configure(*search, c.stored);
            const bool shown = DriveModalDialog(
                [&] { search->Engine()->Properties(); },
                [&](QDialog& dialog) {
                    EXPECT_EQ(dialog.windowTitle(), search->Title());
                    auto* label =
                        dialog.findChild<QLabel*>(QStringLiteral("mTargetCollectionTypeLabel"));
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(label->text(), QStringLiteral("Results Collection Type:"));
                    QComboBox& list = List(dialog);
                    EXPECT_EQ(Entries(list), c.entries);
                    EXPECT_EQ(list.currentIndex(), c.selected);
                    ExpectUserLanguageFont(
                        dialog, {"mTargetCollectionTypeLabel", "mTargetCollectionTypeComboBox",
                                 "mOKButton", "mCancelButton"});
                    // Screenshots are taken once per case, for the collection engine only, named
                    // like "frmCollectionSearch-no-target".
                    if (std::string(engineClass) == "CollectionSearchEngine") {
                        SaveScreenshot(&dialog, QStringLiteral("frmCollectionSearch-") +
                                                    QString::fromLatin1(c.name).replace(
                                                        QLatin1Char(' '), QLatin1Char('-')));
                    }
                    list.setCurrentIndex(c.choice);
                    Press(dialog, "mOKButton");
                });
            EXPECT_TRUE(shown);
            EXPECT_EQ(Stored(*search), c.storedAfter);
            // On failure the recorded messages are printed, so an unexpected error dialog shows up
            // in the test output.
            EXPECT_TRUE(Ui().messages.isEmpty()) << Ui().messages.join('\n').toStdString();
        }
    }
}

TEST_P(CollectionSearchDialogTest, CancelChangesNothing) {
    for (const char* engineClass : kEngineClasses) {
        SCOPED_TRACE(engineClass);
        const std::shared_ptr<host::HostSearch> search = EmptySearch(engineClass);
        // Key 1 is set and index 3 is chosen before closing, so any leak of the choice into
        // storage or the engine would change what is checked below.
        Configure(*search, QStringLiteral("<targetCollectionType key=\"1\"/>"));
        const QString before = Stored(*search);
        const auto engine = search->Engine();
        // Both ways run against the same search, and the checks after the first pass show that the
        // second still starts from key 1.
        for (const char* way : {"mCancelButton", "escape"}) {
            SCOPED_TRACE(way);
            EXPECT_TRUE(DriveModalDialog([&] { engine->Properties(); },
                                         [&](QDialog& dialog) {
                                             List(dialog).setCurrentIndex(3);
                                             if (std::string(way) == "escape") {
                                                 QTest::keyClick(&dialog, Qt::Key_Escape);
                                             } else {
                                                 Press(dialog, way);
                                             }
                                             EXPECT_FALSE(dialog.isVisible());
                                         }));
            EXPECT_EQ(Stored(*search), before);
            // The engine still holds its old target: a save writes nothing new.
            pugi::xml_document written;
            // The engine writes itself under a scratch "w" element. If the path is missing,
            // pugixml yields an empty value, so the comparison fails instead of crashing.
            engine->QVObject()->XMLAppendData(written.append_child("w"), QStringLiteral("storage"));
            EXPECT_STREQ(written.select_node("w/collectionSearchEngine/targetCollectionType/@key")
                             .attribute()
                             .value(),
                         "1");
        }
        EXPECT_TRUE(Ui().messages.isEmpty());
    }
}

// A save that fails is reported under the engine's title, and nothing is stored.
TEST_P(CollectionSearchDialogTest, FailedSaveIsReported) {
    const std::shared_ptr<host::HostSearch> search = EmptySearch("CollectionSearchEngine");
    EXPECT_TRUE(DriveModalDialog([&] { search->Engine()->Properties(); },
                                 [&](QDialog& dialog) {
                                     List(dialog).setCurrentIndex(1);
                                     // The failure is armed after the selection and just before
                                     // OK, so it is the dialog's save that meets it.
                                     Book().HostDatabase().FailStatement(1);
                                     Press(dialog, "mOKButton");
                                 }));
    // Disarming here lets Stored and later tests use the database normally.
    Book().HostDatabase().FailStatement(0);
    ASSERT_EQ(Ui().messages.size(), 1);
    // Exactly one message is expected, under kTitle, and only its "Sorry, " opening is fixed.
    EXPECT_TRUE(Ui().messages[0].startsWith(kTitle + QStringLiteral("|Sorry, ")))
        << Ui().messages[0].toStdString();
    EXPECT_EQ(Stored(*search), QStringLiteral("NULL"));
}

// A command line has no widgets: the dialog cannot be shown, which the user is told. The role
// makes the application object a command line has.
const ChildRole kCommandLineProperties(
    "command-line properties",
    [] {
        // Only a QCoreApplication is created, so the process has no widget support. argc and argv
        // are locals that outlive app, as QCoreApplication requires.
        int argc = 1;
        char name[] = "qvsearch";
        char* argv[] = {name, nullptr};
        const QCoreApplication app(argc, argv);
        host::Notebook::Options options;
        options.login = QStringLiteral("mcurie");
        const auto ui = std::make_shared<RecordingUi>();
        options.ui = ui;
        // The notebook opens with the parent's settings and a recording UI, so any message the
        // engine reports is captured instead of shown.
        const std::unique_ptr<host::Notebook> notebook =
            host::Notebook::Open(ChildTest::ChildSettings(), options);
        // The search key comes from the parent's first argument.
        notebook->SearchByKey(ChildTest::ChildArgument(0).toInt())->Engine()->Properties();
        // The messages go to stdout one per line, followed by "done", and are flushed so the
        // parent's WaitForLine can read them.
        for (const QString& message : ui->messages) std::printf("%s\n", qPrintable(message));
        std::printf("done\n");
        std::fflush(stdout);
    },
    ChildTest::Phase::kWithoutApplication);

TEST_P(CollectionSearchDialogTest, WithoutWidgetsTheUserIsTold) {
    const std::shared_ptr<host::HostSearch> search = EmptySearch("CollectionSearchEngine");
    ChildTest child(QStringLiteral("command-line properties"), Settings(),
                    {QString::number(search->Key())});
    // Each wait allows up to 60000 ms, because the child has to start a process and open the
    // notebook.
    EXPECT_TRUE(child.WaitForLine(kTitle + QStringLiteral("|Sorry, windows cannot be shown: the "
                                                          "program has no graphical user "
                                                          "interface."),
                                  60000));
    EXPECT_TRUE(child.WaitForLine(QStringLiteral("done"), 60000));
    child.Process().waitForFinished(60000);
    EXPECT_EQ(child.Process().exitCode(), 0);
    // The parent reads its own copy of the row, which shows that the failed Properties call stored
    // nothing.
    EXPECT_EQ(Stored(*search), QStringLiteral("NULL"));
}

// This instantiates every TEST_P above through the database test macro.
QVSEARCH_INSTANTIATE_DATABASE_TEST(CollectionSearchDialogTest);

}  // namespace
}  // namespace qvsearch::test
