/*
 * Tests how CollectionSearchEngine reads, writes, resolves and stores its target collection type
 * configuration for the dataset's search 40. The fixture creates engines through the class factory
 * and initializes them with a host framework and that search. It records each engine so TearDown
 * terminates it before the search is released. The stored configuration lives in the config_xml
 * column of eln_searches. Tests set that column before creating an engine and read it back after
 * Save to see what was written. Further tests cover object paths, refused XML operations and
 * commands, the properties dialog and Terminate.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QtTest/QTest>
#include <functional>

#include "support/HostEngineTest.h"
#include "engine/CollectionSearchEngine.h"
#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostSearch.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/IQVFramework.h"
#include "support/ErrorExpectation.h"
#include "support/ModalDialog.h"
#include "support/TestFramework.h"

namespace qvsearch::test {
namespace {

// Keys 1 and 2 and the name "Person" exist in the dataset, as types "Experiment", "Saved
// Collection Search Results" and type 4. Neither key 99 nor the name "Nope" names a type.
const char* const kKey1 =
    "<collectionSearchEngine><targetCollectionType key=\"1\"/></collectionSearchEngine>";
const char* const kKey2 =
    "<collectionSearchEngine><targetCollectionType key=\"2\"/></collectionSearchEngine>";
const char* const kKey99 =
    "<collectionSearchEngine><targetCollectionType key=\"99\"/></collectionSearchEngine>";
const char* const kExperiment =
    "<collectionSearchEngine><targetCollectionType name=\"Experiment\"/></collectionSearchEngine>";
const char* const kPerson =
    "<collectionSearchEngine><targetCollectionType name=\"Person\"/></collectionSearchEngine>";
const char* const kNope =
    "<collectionSearchEngine><targetCollectionType name=\"Nope\"/></collectionSearchEngine>";
// What the engine writes when it has no target type.
const char* const kEmpty = "<collectionSearchEngine/>";

// The engine of the dataset's search 40, created through the class factory and initialized
// with the host's framework and search, the way the host does it.
class EngineConfigurationTest : public HostEngineTest {
protected:
    void SetUp() override {
        HostEngineTest::SetUp();
        // Stops before touching the book when the base setup already failed fatally.
        if (HasFatalFailure()) return;
        search = Book().SearchByKey(EngineDataset::kSearchKey);
    }

    void TearDown() override {
        // Terminates every engine this fixture created while the search they were initialized with
        // is still held.
        for (const auto& engine : mEngines) engine->Terminate();
        mEngines.clear();
        search.reset();
        HostEngineTest::TearDown();
    }

    std::shared_ptr<CollectionSearchEngine> NewEngine(
        std::shared_ptr<IQVFramework> framework = nullptr, const DataArg& data = DataArg()) {
        // Casts to the concrete engine type so the tests can reach members outside the factory's
        // interfaces.
        auto engine =
            std::dynamic_pointer_cast<CollectionSearchEngine>(DllGetClassObject()->CreateInstance(
                QStringLiteral("QVSearchEngine9.CollectionSearchEngine")));
        // A null framework selects the book's shared framework; data defaults to an empty
        // argument.
        engine->Initialize(framework ? framework : Book().SharedFramework(), search, data);
        // Kept so TearDown can terminate it.
        mEngines.push_back(engine);
        return engine;
    }

    // An engine initialized from the stored configuration text ("" stores NULL).
    std::shared_ptr<CollectionSearchEngine> EngineFromStored(const QString& stored) {
        SetStoredColumn(stored);
        return NewEngine();
    }

    // Lets the engine append under a throwaway "data" parent, then returns the text of the single
    // element it added.
    static QString Written(CollectionSearchEngine& engine, const QString& mode) {
        pugi::xml_document document;
        pugi::xml_node parent = document.append_child("data");
        engine.XMLAppendData(parent, mode);
        return XmlText(parent.first_child());
    }

    QVariant StoredColumn() {
        return Db().QueryValue(
            QStringLiteral("SELECT config_xml FROM eln_searches WHERE primary_key = %1")
                .arg(EngineDataset::kSearchKey));
    }

    void SetStoredColumn(const QString& text) {
        // An empty text is written as SQL NULL; any other text goes in as a quoted literal.
        Db().Execute(
            QStringLiteral("UPDATE eln_searches SET config_xml = %1 WHERE primary_key = %2")
                .arg(text.isEmpty() ? QStringLiteral("NULL") : Db().SqlLiteral(text, false))
                .arg(EngineDataset::kSearchKey));
    }

    static void SaveXml(CollectionSearchEngine& engine, const char* xml) {
        pugi::xml_document document;
        // A failed ASSERT returns only from this helper, so Save is skipped for text that does not
        // parse.
        ASSERT_TRUE(document.load_string(xml));
        engine.Save(document.document_element(), QVariant());
    }

    // The search object's description, which the engine is expected to report as its own.
    QString SearchDescription() { return search->QVObject()->Description(QVariant(0)); }

    std::shared_ptr<host::HostSearch> search;

private:
    std::vector<std::shared_ptr<CollectionSearchEngine>> mEngines;
};

// Written in any mode but "export", the configuration keeps what it was read with; "export"
// names the resolved type, or writes nothing when there is none.
TEST_P(EngineConfigurationTest, WritesTheConfigurationInEveryMode) {
    struct Case {
        const char* stored;
        const char* mode;
        const char* expected;
    };
    // Example trace: kKey1 read and written in "export" mode resolves key 1 to "Experiment" and
    // yields kExperiment, while kKey99 has nothing to resolve and yields kEmpty.
    const Case cases[] = {
        {kKey1, "storage", kKey1},
        {kKey1, "", kKey1},
        {kKey1, "export", kExperiment},
        {kKey99, "storage", kKey99},
        {kKey99, "export", kEmpty},
        {kExperiment, "storage", kExperiment},
        {kExperiment, "export", kExperiment},
        {kNope, "storage", kNope},
        {kNope, "export", kEmpty},
        // A name and a key: read by name.
        {"<collectionSearchEngine><targetCollectionType key=\"2\" name=\"Person\"/>"
         "</collectionSearchEngine>",
         "storage", kPerson},
        {"", "storage", kEmpty},
        {"", "export", kEmpty},
        // A stored text that does not parse leaves the configuration empty.
        {"<collectionSearchEngine><targetCollectionType", "storage", kEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.mode);
        const auto engine = EngineFromStored(QString::fromUtf8(c.stored));
        // An engine just read from storage counts as saved, whatever it read.
        EXPECT_TRUE(engine->Saved());
        EXPECT_EQ(Written(*engine, QString::fromUtf8(c.mode)), QString::fromUtf8(c.expected));
    }
}

// A host that does not let the component read the database hands the configuration over as
// the data element; one that does is read from ELN_searches, whatever the data.
TEST_P(EngineConfigurationTest, ReadsTheDataElementOnlyWhenTheHostReadsTheDatabase) {
    pugi::xml_document data;
    data.load_string(kKey2);
    // The stored column and the data element hold different keys (1 and 2), showing which source
    // was read.
    SetStoredColumn(QString::fromUtf8(kKey1));

    // A view made by CreateView(1) is used here as the host that passes the configuration in the
    // data element.
    const std::shared_ptr<host::Framework> view = Book().GetFramework().CreateView(1);
    const auto engine = NewEngine(view, DataArg(data.document_element()));
    EXPECT_EQ(engine->TargetTypeKey(), 2);
    // Initialized again through the view with no data, the engine drops the previous key: key 0
    // and an empty configuration.
    engine->Initialize(view, search, DataArg());
    EXPECT_EQ(engine->TargetTypeKey(), 0);
    EXPECT_EQ(Written(*engine, QStringLiteral("storage")), QString::fromUtf8(kEmpty));

    engine->SetIsSectionSearch(true);
    // Through the shared framework the stored key 1 wins over the data's key 2. Initialize also
    // resets the section-search flag set just before.
    engine->Initialize(Book().SharedFramework(), search, DataArg(data.document_element()));
    EXPECT_EQ(engine->TargetTypeKey(), 1);
    EXPECT_FALSE(engine->IsSectionSearch());
    engine->Terminate();
    view->Terminate();
}

TEST_P(EngineConfigurationTest, ResolvesTheTargetTypeByKeyOrName) {
    auto engine = EngineFromStored(QString::fromUtf8(kKey1));
    ASSERT_NE(engine->TargetType(), nullptr);
    EXPECT_EQ(engine->TargetType()->Name(), QStringLiteral("Experiment"));

    engine = EngineFromStored(QString::fromUtf8(kPerson));
    // A configuration given by name has key 0 until TargetType() resolves the name; "Person" then
    // caches key 4.
    EXPECT_EQ(engine->TargetTypeKey(), 0);
    ASSERT_NE(engine->TargetType(), nullptr);
    EXPECT_EQ(engine->TargetTypeKey(), 4);
    EXPECT_EQ(engine->TargetTypeName(), QStringLiteral("Person"));
    EXPECT_TRUE(engine->Saved());

    // The key setter drops the cached type and the name.
    engine->SetTargetTypeKey(2);
    // A changed key leaves the engine unsaved.
    EXPECT_FALSE(engine->Saved());
    EXPECT_EQ(engine->TargetTypeName(), QString());
    EXPECT_EQ(engine->TargetType()->Name(), QStringLiteral("Saved Collection Search Results"));

    // An unknown key and an empty configuration both resolve to no type.
    EXPECT_EQ(EngineFromStored(QString::fromUtf8(kKey99))->TargetType(), nullptr);
    EXPECT_EQ(EngineFromStored(QString())->TargetType(), nullptr);
}

// Save reads the element as a change and stores the configuration (XML, or NULL for no target
// type) only when that changed it.
TEST_P(EngineConfigurationTest, SaveStoresOnlyAChangedConfiguration) {
    struct Case {
        const char* stored;
        const char* element;
        std::optional<const char*> column;  // nullopt: nothing written
        bool null = false;                  // written as NULL
    };
    // Example traces: kKey1 saved with kKey2 writes kKey2, and with kEmpty writes NULL.
    // kExperiment saved with itself still writes, because a name counts as a change. Key 1 with
    // the name "Person" stores kPerson, the name winning as it does when reading.
    const Case cases[] = {
        {kKey1, kKey1, std::nullopt},
        {"", kEmpty, std::nullopt},
        {kKey1, kKey2, kKey2},
        {kKey1, kEmpty, "", true},
        {kKey1, kExperiment, kExperiment},
        // A name always counts as a change.
        {kExperiment, kExperiment, kExperiment},
        {kKey1,
         "<collectionSearchEngine><targetCollectionType key=\"1\" name=\"Person\"/>"
         "</collectionSearchEngine>",
         kPerson},
    };
    const QString untouched = QStringLiteral("untouched");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " <- " + c.element);
        const auto engine = EngineFromStored(QString::fromUtf8(c.stored));
        // Overwritten after the engine has read its configuration, so any write by Save shows up
        // as a different value.
        SetStoredColumn(untouched);
        SaveXml(*engine, c.element);
        // Save leaves the engine saved whether or not it wrote.
        EXPECT_TRUE(engine->Saved());
        const QVariant column = StoredColumn();
        if (!c.column) {
            EXPECT_EQ(column.toString(), untouched);
        } else if (c.null) {
            EXPECT_TRUE(column.isNull()) << column.toString().toStdString();
        } else {
            EXPECT_EQ(column.toString(), QString::fromUtf8(*c.column));
        }
    }
}

TEST_P(EngineConfigurationTest, ABadKeyIsATypeMismatch) {
    const auto engine = EngineFromStored(QString::fromUtf8(kKey1));
    // A key that is not a number raises a type mismatch, and the engine keeps its previous key 1
    // (checked below).
    test::ExpectError(
        [&] {
            SaveXml(*engine,
                    "<collectionSearchEngine><targetCollectionType "
                    "key=\"one\"/></collectionSearchEngine>");
        },
        {.number = Error::kTypeMismatch});
    EXPECT_EQ(engine->TargetTypeKey(), 1);
}

// The host collects the save command of a changed engine only, runs it (the engine's Save) and
// reports completion.
TEST_P(EngineConfigurationTest, TheHostSavesAChangedEngine) {
    SetStoredColumn(QString::fromUtf8(kKey1));
    const auto engine = std::dynamic_pointer_cast<CollectionSearchEngine>(search->Engine());
    ASSERT_NE(engine, nullptr);
    pugi::xml_document commands;
    // An unchanged engine appends no save command.
    engine->AppendSaveCommand(commands);
    EXPECT_FALSE(commands.document_element());

    engine->SetTargetTypeKey(2);
    // Once changed, the command wraps the engine's object path (search 40 and its tag) and its
    // configuration as data.
    engine->AppendSaveCommand(commands);
    EXPECT_EQ(XmlText(commands.document_element()),
              QStringLiteral("<save><saveObject><object><search key=\"40\"><tag/></search></object>"
                             "<data>") +
                  QString::fromUtf8(kKey2) + QStringLiteral("</data></saveObject></save>"));

    // The host runs the save through the search's collection type. Afterwards the engine is saved,
    // the column holds kKey2 and no further command is appended.
    search->CollectionType()->SaveConfigurationObject(engine, QStringLiteral("Saving changes"));
    EXPECT_TRUE(engine->Saved());
    EXPECT_EQ(StoredColumn().toString(), QString::fromUtf8(kKey2));
    pugi::xml_document after;
    engine->AppendSaveCommand(after);
    EXPECT_FALSE(after.document_element());
}

TEST_P(EngineConfigurationTest, ObjectOperations) {
    const auto engine = NewEngine();
    EXPECT_EQ(engine->Object(), engine->QVObject()->Object());
    EXPECT_EQ(engine->Description(QVariant(0)), SearchDescription());

    pugi::xml_document document;
    pugi::xml_node object = document.append_child("object");
    // XMLAppendPath adds the search element keyed 40 with a "tag" child and returns that tag.
    const pugi::xml_node tag = engine->XMLAppendPath(object, QVariant(0));
    EXPECT_STREQ(tag.name(), "tag");
    EXPECT_EQ(XmlText(object),
              QStringLiteral("<object><search key=\"40\"><tag/></search></object>"));

    // After Delete the engine writes an empty configuration.
    engine->Delete();
    EXPECT_EQ(Written(*engine, QStringLiteral("storage")), QString::fromUtf8(kEmpty));
}

TEST_P(EngineConfigurationTest, UnsupportedOperationsAndCommandsAreRefused) {
    const auto engine = NewEngine();
    pugi::xml_document document;
    const pugi::xml_node element = document.append_child("x");
    // Shared tail of the messages for types the engine cannot resolve.
    const QString from = QStringLiteral(" cannot be resolved from the ") + SearchDescription();
    struct Case {
        const char* name;
        std::function<void()> call;
        QString description;
    };
    const Case cases[] = {
        {"XMLResolve", [&] { engine->XMLResolve(QStringLiteral("field"), element); },
         QStringLiteral("the type \"field\"") + from},
        {"XMLCount", [&] { engine->XMLCount(element, QStringLiteral("section")); },
         QStringLiteral("the type \"section\"") + from},
        {"XMLCreate", [&] { engine->XMLCreate(QStringLiteral("field"), element); },
         QStringLiteral("the type \"field\" is not recognized")},
        {"XMLDelete", [&] { engine->XMLDelete(element); },
         QStringLiteral("XMLDelete not supported for CollectionSearchEngine")},
        {"XMLDeleteCollection", [&] { engine->XMLDeleteCollection(QStringLiteral("f"), element); },
         QStringLiteral("XMLDeleteCollection not supported for CollectionSearchEngine")},
        {"XMLDuplicate", [&] { engine->XMLDuplicate(element); },
         QStringLiteral("XMLDuplicate not supported for CollectionSearchEngine")},
        {"XMLMove", [&] { engine->XMLMove(element); },
         QStringLiteral("XMLMove not supported for CollectionSearchEngine")},
        {"unknown command",
         [&] {
             pugi::xml_document command;
             pugi::xml_document result;
             engine->XMLDoCommand(command.append_child("getData"), result);
         },
         QStringLiteral("the command \"getData\" is not recognized for this collection")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each refused call must raise an object error with an empty source and exactly the listed
        // description.
        test::ExpectError(
            [&] { c.call(); },
            {.number = Error::kObjectError, .source = QString(), .description = c.description});
    }
}

// Confirmed in the dialog, the chosen type goes through the key setter and the host saves the
// engine through the search's collection type.
TEST_P(EngineConfigurationTest, PropertiesStoresTheConfirmedType) {
    // The dialog opens with the stored type "Experiment" selected. The test picks the entry whose
    // data is key 2 and confirms with OK.
    const auto engine = EngineFromStored(QString::fromLatin1(kExperiment));
    EXPECT_TRUE(DriveModalDialog(
        [&] { engine->Properties(); },
        [&](QDialog& dialog) {
            auto* list =
                dialog.findChild<QComboBox*>(QStringLiteral("mTargetCollectionTypeComboBox"));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->currentText(), QStringLiteral("Experiment"));
            list->setCurrentIndex(list->findData(QVariant(2)));
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("mOKButton"));
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
        }));
    // A successful save shows no message; any message is printed to help diagnose a failure.
    EXPECT_TRUE(Ui().messages.isEmpty()) << Ui().messages.join('\n').toStdString();
    EXPECT_EQ(engine->TargetTypeKey(), 2);
    EXPECT_TRUE(engine->Saved());
    EXPECT_EQ(StoredColumn().toString(), QString::fromLatin1(kKey2));
}

TEST_P(EngineConfigurationTest, TerminateReleasesTheHostObjects) {
    const auto engine = NewEngine();
    engine->Terminate();
    // After Terminate the engine no longer holds its host objects, so Description raises a
    // missing-object error.
    test::ExpectError([&] { engine->Description(QVariant(0)); }, {.number = Error::kMissingObject});
}

// Instantiates this parameterized fixture through the project's database-test macro.
QVSEARCH_INSTANTIATE_DATABASE_TEST(EngineConfigurationTest);

}  // namespace
}  // namespace qvsearch::test
