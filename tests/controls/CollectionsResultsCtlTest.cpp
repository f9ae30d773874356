/*
 * Tests the collections results control that the class factory makes, first on its own and then on
 * a demo notebook for each database parameter. On its own, the tests cover its answers before any
 * search, the errors that Initialize and ShowResults raise, how Terminate treats the engine's
 * late-bound "CollectionsResultsCtl" property, and how a resize logs and lays out the hit list. On
 * a notebook, a search run through its engine fills the control's hit list view. Those tests
 * compare its rows and columns with the session's hit list, and check that selecting or opening a
 * row notifies the display and answers the row's collection and section. Every control is
 * terminated before the notebook is released.
 */
#include <gtest/gtest.h>

#include <QDialog>

#include <QHeaderView>
#include <QObject>
#include <QTableView>
#include <QWidget>

#include "controls/CollectionsResultsCtl.h"
#include "host/demo/DemoNotebookGenerator.h"
#include "host/gui/HitListView.h"
#include "host/model/ComponentLibrary.h"
#include "host/model/Framework.h"
#include "host/model/HitList.h"
#include "host/model/HostCollection.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/IQVHostModel.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/ModalDialog.h"
#include "support/DemoNotebookTest.h"
#include "support/ErrorExpectation.h"
#include "support/Screenshot.h"
#include "support/TestForm.h"
#include "support/TestFramework.h"
#include "util/ErrorUtils.h"

namespace qvsearch {
namespace {

// The host object under which the results are shown: counts its notices.
class RecordingDisplay : public IQVObjectDisplay {
public:
    // Counts SelectionChanged calls, so a test can check for one notice per selection and one more
    // per activation: before + 1, then before + 2.
    int changes = 0;
    QString TypeName() const override { return QStringLiteral("RecordingDisplay"); }
    void SelectionChanged() override { ++changes; }
};

// Made through the module's class factory by its registered name; the dynamic cast yields null if
// the factory answers another type, which the first test asserts against.
std::shared_ptr<CollectionsResultsCtl> NewControl() {
    return std::dynamic_pointer_cast<CollectionsResultsCtl>(DllGetClassObject()->CreateInstance(
        QStringLiteral("QVSearchEngine9.CollectionsResultsCtl")));
}

// Before Initialize there is no field container and no selection, yet the widget already exists.
// The list column constants are one-based (name 1, status 4).
TEST(CollectionsResultsCtlTest, CanSaveBeforeAnySearchWithNothingSelected) {
    const std::shared_ptr<CollectionsResultsCtl> control = NewControl();
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->CanSave());
    // Object answers the control itself, seen through IQVUnknown.
    EXPECT_EQ(control->Object(), std::static_pointer_cast<IQVUnknown>(control));
    EXPECT_EQ(control->FieldCtlContainer(), nullptr);
    EXPECT_EQ(control->SelectedCollection(), nullptr);
    EXPECT_EQ(control->SelectedSection(), nullptr);
    ASSERT_NE(control->Widget(), nullptr);
    control->SetMode(3);
    EXPECT_EQ(control->Mode(), 3);
    EXPECT_TRUE(control->CanSave());
    EXPECT_EQ(CollectionsResultsCtl::kListColumnName, 1);
    EXPECT_EQ(CollectionsResultsCtl::kListColumnStatus, 4);
}

// With a null framework, the error keeps its number, and both its source and its description name
// the step that failed ("while setting connection").
TEST(CollectionsResultsCtlTest, InitializeWrapsAnErrorWithTheStepItWasIn) {
    const std::shared_ptr<CollectionsResultsCtl> control = NewControl();
    test::ExpectError(
        [&] {
            control->Initialize(nullptr, std::make_shared<RecordingDisplay>(), nullptr,
                                std::make_shared<test::TestSearch>(1, QStringLiteral("s")));
        },
        {.number = Error::kMissingObject,
         .source = QStringLiteral("CollectionResultsCtl::Initialize/"),
         .description = QStringLiteral("while setting connection: Object variable not set")});
}

// A search engine of another library that has the late-bound "CollectionsResultsCtl" property
// (or not); every operation but Object raises.
class LateBoundEngine : public QObject, public IQVSearchEngine, public IQVObject {
public:
    // Only Delete, Load, SaveResults, Search and Properties raise. The other members do nothing or
    // answer empty values, so the control can initialise and terminate with this engine.
    QString TypeName() const override { return QStringLiteral("LateBoundEngine"); }
    // Answers the engine only after a test has set self; otherwise it answers null.
    std::shared_ptr<IQVUnknown> Object() override { return self.lock(); }
    std::shared_ptr<IQVObject> QVObject() override { return nullptr; }
    void Initialize(std::shared_ptr<IQVFramework>, std::shared_ptr<IQVSearch>,
                    const DataArg&) override {}
    void Terminate() override {}
    void Delete() override { throw Error::Object(QStringLiteral("Delete")); }
    void Load(pugi::xml_node) override { throw Error::Object(QStringLiteral("Load")); }
    void SaveResults(std::shared_ptr<IQVUnknown>, std::shared_ptr<IQVCollectionCreator>) override {
        throw Error::Object(QStringLiteral("SaveResults"));
    }
    void Search(std::shared_ptr<IQVResultsCtl>) override {
        throw Error::Object(QStringLiteral("Search"));
    }
    void Properties() override { throw Error::Object(QStringLiteral("Properties")); }
    QString Description(const QVariant&) override { return QStringLiteral("late-bound engine"); }
    void Save(pugi::xml_node, const QVariant&) override {}
    void XMLAppendData(pugi::xml_node, const QString&) override {}
    pugi::xml_node XMLAppendPath(pugi::xml_node parent, const QVariant&) override { return parent; }
    std::shared_ptr<IQVObject> XMLResolve(const QString&, pugi::xml_node) override {
        return nullptr;
    }
    int32_t XMLCount(pugi::xml_node, const QString&) override { return 0; }
    std::shared_ptr<IQVObject> XMLCreate(const QString&, pugi::xml_node) override {
        return nullptr;
    }
    void XMLDelete(pugi::xml_node) override {}
    void XMLDeleteCollection(const QString&, pugi::xml_node) override {}
    std::shared_ptr<IQVObject> XMLDuplicate(pugi::xml_node) override { return nullptr; }
    void XMLMove(pugi::xml_node) override {}
    pugi::xml_node XMLDoCommand(pugi::xml_node, pugi::xml_document&) override { return {}; }

    // Weak, so the engine does not keep itself alive; it must be assigned from the owning
    // shared_ptr right after make_shared.
    std::weak_ptr<LateBoundEngine> self;
};

// A search whose engine cannot be made.
class BrokenSearch : public test::TestSearch {
public:
    // Key 2, titled "broken"; only Engine differs from a plain test search.
    BrokenSearch() : TestSearch(2, QStringLiteral("broken")) {}
    std::shared_ptr<IQVSearchEngine> Engine() override {
        throw Error::Object(QStringLiteral("the engine cannot be created"));
    }
};

// The late-bound engine gives no target collection type, so ShowResults raises kTypeMismatch.
// Terminate must still be called afterwards.
TEST(CollectionsResultsCtlTest, AnEngineThatGivesNoTargetTypeIsATypeMismatch) {
    const auto framework = std::make_shared<test::TestFramework>(nullptr);
    // Supplies the hit list view that the control asks the framework for when it sets up its list.
    framework->sectionCtlFactory = [] { return std::make_shared<host::HitListView>(); };
    const auto engine = std::make_shared<LateBoundEngine>();
    // Without this, Object answers null.
    engine->self = engine;
    const auto search = std::make_shared<test::TestSearch>(1, QStringLiteral("late"));
    search->engine = engine;
    const std::shared_ptr<CollectionsResultsCtl> control = NewControl();
    control->Initialize(nullptr, std::make_shared<RecordingDisplay>(), framework, search);
    test::ExpectError([&] { control->ShowResults({}); },
                      {.number = Error::kTypeMismatch,
                       .source = QStringLiteral("CollectionsResuiltsCtl.ShowResults")});
    control->Terminate();
}

// When the engine carries the property, Terminate sets it to null but leaves it in place. When the
// engine has none, Terminate must not create it.
TEST(CollectionsResultsCtlTest, TerminationClearsTheEnginePropertyOnlyWhereThereIsOne) {
    QObject shownControl;
    const auto framework = std::make_shared<test::TestFramework>(nullptr);
    for (const bool hasProperty : {true, false}) {
        SCOPED_TRACE(hasProperty ? "engine with the property" : "engine without it");
        const auto engine = std::make_shared<LateBoundEngine>();
        engine->self = engine;
        if (hasProperty) {
            // A Qt dynamic property holding a QObject pointer, read back below with
            // value<QObject*>.
            engine->setProperty("CollectionsResultsCtl", QVariant::fromValue(&shownControl));
        }
        const auto search = std::make_shared<test::TestSearch>(1, QStringLiteral("late"));
        search->engine = engine;
        const std::shared_ptr<CollectionsResultsCtl> control = NewControl();
        control->Initialize(nullptr, std::make_shared<RecordingDisplay>(), framework, search);
        test::ExpectNoError([&] { control->Terminate(); });
        if (hasProperty) {
            EXPECT_EQ(engine->property("CollectionsResultsCtl").value<QObject*>(), nullptr);
        } else {
            // An empty list proves that Terminate did not add the property by writing to it.
            EXPECT_TRUE(engine->dynamicPropertyNames().isEmpty());
        }
    }
    // Neither an engine that is no QObject, nor one that cannot be made, fails termination.
    const auto noEngine = std::make_shared<test::TestSearch>(3, QStringLiteral("none"));
    // BrokenSearch throws from Engine, and the search with key 3 has no engine at all. The display
    // is null too; Terminate must still finish without an error.
    for (const std::shared_ptr<IQVSearch>& search :
         {std::static_pointer_cast<IQVSearch>(std::make_shared<BrokenSearch>()),
          std::static_pointer_cast<IQVSearch>(noEngine)}) {
        const std::shared_ptr<CollectionsResultsCtl> control = NewControl();
        control->Initialize(nullptr, nullptr, framework, search);
        test::ExpectNoError([&] { control->Terminate(); });
    }
}

// The search has no engine, so ShowResults raises kMissingObject, but only after the list has been
// created and parented to the control's widget.
TEST(CollectionsResultsCtlTest, ResizingLogsAndGivesTheListTheWholeControl) {
    const auto framework = std::make_shared<test::TestFramework>(nullptr);
    framework->sectionCtlFactory = [] { return std::make_shared<host::HitListView>(); };
    const std::shared_ptr<CollectionsResultsCtl> control = NewControl();
    control->Initialize(nullptr, nullptr, framework,
                        std::make_shared<test::TestSearch>(1, QStringLiteral("no engine")));
    // The search has no engine: the list is set up, and nothing is shown.
    test::ExpectError([&] { control->ShowResults({}); },
                      {.number = Error::kMissingObject,
                       .source = QStringLiteral("CollectionsResuiltsCtl.ShowResults")});
    ASSERT_TRUE(control->SectionCtl());
    QWidget* const list = control->SectionCtl()->Widget();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parent(), control->Widget());

    // Cleared so that the check below sees only entries written by the resize.
    framework->log.clear();
    // Shown first, so that the resize event is delivered at once rather than held until the widget
    // is shown.
    control->Widget()->show();
    control->Widget()->resize(480, 260);
    EXPECT_TRUE(framework->log.contains(
        QStringLiteral("==>> Corvane Add-ins: CollectionsResultsCtl.UserControl_Resize: Control "
                       "Resized")));
    // The list covers the whole client rectangle, here 0, 0, 480 by 260.
    EXPECT_EQ(list->geometry(), control->Widget()->rect());
    test::SaveScreenshot(control->Widget(), QStringLiteral("CollectionsResultsCtl_Empty"));
    control->Terminate();
    // Terminate drops the section control and destroys its table view.
    EXPECT_FALSE(control->SectionCtl());
    EXPECT_TRUE(control->Widget()->findChildren<QTableView*>().isEmpty());
}

// --- On a demo notebook --------------------------------------------------------------------------

class ResultsCtlNotebookTest : public test::DemoNotebookTest {
protected:
    // Each test gets a freshly opened demo notebook and a new recording display.
    void SetUp() override {
        DemoNotebookTest::SetUp();
        mNotebook = OpenDemoNotebook(150, 40);
        // The section search gets a target collection type like the collection search's.
        const std::shared_ptr<host::HostSearch> collections =
            mNotebook->SearchByTitle(host::DemoNotebookGenerator::CollectionSearchTitle());
        // Copies the collection search's config_xml into the section search's row by named
        // parameters, so both searches share one target collection type.
        mNotebook->HostDatabase().Run(
            QStringLiteral("UPDATE eln_searches SET config_xml = (SELECT config_xml FROM"
                           " eln_searches WHERE primary_key = :cKey) WHERE title = :title"),
            {{QStringLiteral(":cKey"), collections->Key()},
             {QStringLiteral(":title"), host::DemoNotebookGenerator::SectionSearchTitle()}},
            QStringLiteral("test"));
        mDisplay = std::make_shared<RecordingDisplay>();
    }

    // The control is terminated before the notebook is released, so its teardown still finds the
    // notebook's framework and database open.
    void TearDown() override {
        if (mControl) mControl->Terminate();
        mControl.reset();
        mNotebook.reset();
        DemoNotebookTest::TearDown();
    }

    // A results control made by the notebook's component library, as the host makes one,
    // initialised for search.
    std::shared_ptr<CollectionsResultsCtl> ControlFor(
        const std::shared_ptr<host::HostSearch>& search) {
        // Made by the notebook's component library, as the host makes it, and kept in mControl so
        // that TearDown terminates it.
        mControl =
            std::dynamic_pointer_cast<CollectionsResultsCtl>(mNotebook->Library().CreateInstance(
                QStringLiteral("QVSearchEngine9.CollectionsResultsCtl")));
        if (!mControl) return nullptr;
        mControl->Initialize(nullptr, mDisplay, mNotebook->SharedFramework(), search);
        // A fixed size gives every screenshot the same layout.
        mControl->Widget()->resize(720, 360);
        return mControl;
    }

    host::HitListView* ListOf(CollectionsResultsCtl& control) const {
        // Null when the control has no section control or it is not a HitListView.
        return dynamic_cast<host::HitListView*>(control.SectionCtl().get());
    }

    std::vector<host::HitList::Row> SessionHits() const {
        std::vector<host::HitList::Row> rows;
        // Reads the whole session hit list (nullopt means no filter) in the order the list view is
        // expected to show it.
        host::HitList(mNotebook->GetFramework()).Read(std::nullopt, [&](const auto& row) {
            rows.push_back(row);
        });
        return rows;
    }

    // Runs the search through its engine, which shows its results in a new control.
    std::shared_ptr<CollectionsResultsCtl> Search(const QString& title) {
        const std::shared_ptr<host::HostSearch> search = mNotebook->SearchByTitle(title);
        std::shared_ptr<CollectionsResultsCtl> control = ControlFor(search);
        // The engine runs the search and shows its hits in the control given to it.
        search->Engine()->Search(control);
        return control;
    }

    std::unique_ptr<host::Notebook> mNotebook;
    std::shared_ptr<RecordingDisplay> mDisplay;
    std::shared_ptr<CollectionsResultsCtl> mControl;
};

// Converts a stored value to UTC and then to local time at minute precision, the form the list
// shows; an invalid value gives an empty string.
QString LocalDate(const QVariant& value) {
    const QDateTime utc = host::HitList::UtcDateTime(value);
    return utc.isValid() ? utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                         : QString();
}

// The unannotated search has no result collection type. Its hits are still written to the session,
// but ShowResults raises kObjectError, with the search's description in the message. The list
// stays empty with its headers visible, and CanSave stays true.
TEST_P(ResultsCtlNotebookTest, ResultsOfASearchWithoutTargetTypeRaiseAndTheListStaysEmpty) {
    const std::shared_ptr<host::HostSearch> search =
        mNotebook->SearchByTitle(host::DemoNotebookGenerator::UnannotatedSearchTitle());
    const std::shared_ptr<CollectionsResultsCtl> control = ControlFor(search);
    ASSERT_TRUE(control);
    // Run with no control, so only the session hit list is filled.
    search->Engine()->Search(nullptr);
    // Makes sure the empty view comes from the error and not from a search without hits.
    ASSERT_GT(host::HitList(mNotebook->GetFramework()).Count().Listed(), 0);
    test::ExpectError(
        [&] { control->ShowResults({}); },
        {.number = Error::kObjectError,
         .source = QStringLiteral("CollectionsResuiltsCtl.ShowResults"),
         .description = QStringLiteral("the ") + search->QVObject()->Description(0) +
                        QStringLiteral(" is not configured with a result collection type")});
    host::HitListView* const list = ListOf(*control);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Model()->rowCount(), 0);
    EXPECT_TRUE(list->ShowHeaders());
    EXPECT_FALSE(list->ShowFields());
    EXPECT_TRUE(list->View()->horizontalHeader()->isVisibleTo(list->View()));
    EXPECT_TRUE(control->CanSave());
    test::SaveScreenshot(control->Widget(), QStringLiteral("CollectionsResultsCtl_NoTargetType"));
}

// name labels the trace and the screenshot, title names the search, and sections says whether
// section columns are expected.
struct ShownSearch {
    const char* name;
    QString (*title)();
    bool sections;
};

// A separate suite, so these tests are instantiated on their own.
class ResultsCtlSearchTest : public ResultsCtlNotebookTest {};

// Collection hits show 7 columns. Section hits add "Section" and "Section Type" for 9 columns, in
// the header order below.
TEST_P(ResultsCtlSearchTest, TheListShowsTheSessionsHitsInOrderWithTheirColumns) {
    for (const ShownSearch& shown :
         {ShownSearch{"collections", &host::DemoNotebookGenerator::CollectionSearchTitle, false},
          ShownSearch{"sections", &host::DemoNotebookGenerator::SectionSearchTitle, true}}) {
        SCOPED_TRACE(shown.name);
        const std::shared_ptr<CollectionsResultsCtl> control = Search(shown.title());
        const std::vector<host::HitList::Row> hits = SessionHits();
        ASSERT_FALSE(hits.empty());
        host::HitListView* const list = ListOf(*control);
        ASSERT_NE(list, nullptr);
        const host::HitListModel& model = *list->Model();
        ASSERT_EQ(model.rowCount(), static_cast<int>(hits.size()));
        ASSERT_EQ(model.columnCount(), shown.sections ? 9 : 7);
        const QStringList headers{"Name",    "Type", "Modified", "Status",      "Owner",
                                  "Created", "Key",  "Section",  "Section Type"};
        for (int c = 0; c < model.columnCount(); ++c) {
            EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), headers[c]);
        }
        // The control's list column constants are one-based, so kListColumnName, which is 1, maps
        // to model column 0.
        EXPECT_EQ(CollectionsResultsCtl::kListColumnName - 1, host::HitListModel::kColumnName);
        EXPECT_EQ(CollectionsResultsCtl::kListColumnType - 1, host::HitListModel::kColumnType);
        EXPECT_EQ(CollectionsResultsCtl::kListColumnModified - 1,
                  host::HitListModel::kColumnModified);
        EXPECT_EQ(CollectionsResultsCtl::kListColumnStatus - 1, host::HitListModel::kColumnStatus);
        for (size_t r = 0; r < hits.size(); ++r) {
            SCOPED_TRACE(r);
            const host::HitList::Row& hit = hits[r];
            const int row = static_cast<int>(r);
            EXPECT_EQ(model.index(row, 0).data().toString(), hit.collection);
            EXPECT_EQ(model.index(row, 1).data().toString(), hit.type);
            EXPECT_EQ(model.index(row, 2).data().toString(), LocalDate(hit.modified));
            // Every hit has a modification date, so an empty cell would mean that the date failed
            // to convert.
            EXPECT_FALSE(model.index(row, 2).data().toString().isEmpty());
            EXPECT_EQ(model.index(row, 3).data().toString(), hit.state);
            EXPECT_EQ(model.index(row, 4).data().toString(), hit.owner);
            EXPECT_EQ(model.index(row, 5).data().toString(), LocalDate(hit.created));
            EXPECT_EQ(model.index(row, 6).data().toString(), QString::number(hit.collectionKey));
            EXPECT_EQ(hit.sectionKey.has_value(), shown.sections);
            if (shown.sections) {
                EXPECT_EQ(model.index(row, 7).data().toString(), hit.section);
                EXPECT_EQ(model.index(row, 8).data().toString(), hit.sectionType);
            }
            ASSERT_NE(model.RowAt(row), nullptr);
            // Ties each view row to its hit by list key, not only by the shown text.
            EXPECT_EQ(model.RowAt(row)->ListKey(), hit.ListKey());
        }
        test::SaveScreenshot(control->Widget(),
                             QStringLiteral("CollectionsResultsCtl_") + QLatin1String(shown.name));
        control->Terminate();
    }
}

// Picks the middle row, for example row 2 of 5 hits.
TEST_P(ResultsCtlSearchTest, SelectingARowAnswersItsCollectionAndSection) {
    for (const ShownSearch& shown :
         {ShownSearch{"collections", &host::DemoNotebookGenerator::CollectionSearchTitle, false},
          ShownSearch{"sections", &host::DemoNotebookGenerator::SectionSearchTitle, true}}) {
        SCOPED_TRACE(shown.name);
        const std::shared_ptr<CollectionsResultsCtl> control = Search(shown.title());
        const std::vector<host::HitList::Row> hits = SessionHits();
        ASSERT_FALSE(hits.empty());
        host::HitListView* const list = ListOf(*control);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(control->SelectedCollection(), nullptr);
        const int row = static_cast<int>(hits.size() / 2);
        const int before = mDisplay->changes;
        // Setting the current index is one selection change, so the display hears of it once.
        list->View()->setCurrentIndex(list->Model()->index(row, 0));
        EXPECT_EQ(mDisplay->changes, before + 1);
        const std::shared_ptr<IQVCollection> collection = control->SelectedCollection();
        ASSERT_NE(collection, nullptr);
        EXPECT_EQ(collection->Key(), hits[row].collectionKey);
        EXPECT_EQ(collection->Name(), hits[row].collection);
        const std::shared_ptr<IQVSection> section = control->SelectedSection();
        if (shown.sections) {
            ASSERT_NE(section, nullptr);
            EXPECT_EQ(section->Key(), *hits[row].sectionKey);
            EXPECT_EQ(section->CollectionKey(), hits[row].collectionKey);
        } else {
            EXPECT_EQ(section, nullptr);
        }
        // Opening a row tells the display too, and shows the details of its hit.
        QString opened;
        // Activation opens a modal details dialog, which DriveModalDialog answers; its title must
        // be the collection name followed by " - Details". The display is notified a second time.
        EXPECT_TRUE(test::DriveModalDialog(
            [&] { emit list->View()->activated(list->Model()->index(row, 0)); },
            [&](QDialog& dialog) { opened = dialog.windowTitle(); }));
        EXPECT_EQ(opened, hits[row].collection + QStringLiteral(" - Details"));
        EXPECT_EQ(mDisplay->changes, before + 2);
        test::SaveScreenshot(control->Widget(), QStringLiteral("CollectionsResultsCtl_Selected_") +
                                                    QLatin1String(shown.name));
        control->Terminate();
    }
}

// After Terminate, the engine can still search without a control, and a second Terminate raises
// nothing.
TEST_P(ResultsCtlSearchTest, TerminationAfterASearchLeavesTheEngineWorking) {
    const std::shared_ptr<host::HostSearch> search =
        mNotebook->SearchByTitle(host::DemoNotebookGenerator::CollectionSearchTitle());
    const std::shared_ptr<CollectionsResultsCtl> control = Search(search->Title());
    ASSERT_TRUE(control->SectionCtl());
    test::ExpectNoError([&] { control->Terminate(); });
    EXPECT_FALSE(control->SectionCtl());
    EXPECT_EQ(control->SelectedCollection(), nullptr);
    test::ExpectNoError([&] { search->Engine()->Search(nullptr); });
    test::ExpectNoError([&] { control->Terminate(); });
}

// Instantiates the parameterised suites over the macro's database parameters.
QVSEARCH_INSTANTIATE_DATABASE_TEST(ResultsCtlNotebookTest);
QVSEARCH_INSTANTIATE_DATABASE_TEST(ResultsCtlSearchTest);

}  // namespace
}  // namespace qvsearch
