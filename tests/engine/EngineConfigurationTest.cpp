#include <gtest/gtest.h>

#include <functional>

#include "EngineTest.h"
#include "RecordingDatabase.h"
#include "engine/CollectionSearchEngine.h"
#include "host/db/Database.h"
#include "qvsearch/IQVFramework.h"

namespace qvsearch::test {
namespace {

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
const char* const kEmpty = "<collectionSearchEngine/>";

class EngineConfigurationTest : public EngineTest {
protected:
    // An engine initialized from the stored configuration text.
    std::shared_ptr<CollectionSearchEngine> EngineFromStored(const QString& stored) {
        search->configXml = stored;
        return NewCollectionEngine();
    }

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
        Db().Execute(
            QStringLiteral("UPDATE eln_searches SET config_xml = %1 WHERE primary_key = %2")
                .arg(Db().SqlLiteral(text, false))
                .arg(EngineDataset::kSearchKey));
    }

    static void SaveXml(CollectionSearchEngine& engine, const char* xml) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(xml));
        engine.Save(document.document_element(), QVariant());
    }
};

// Written in any mode but "export", the configuration keeps what it was read with; "export"
// names the resolved type, or writes nothing when there is none.
TEST_P(EngineConfigurationTest, WritesTheConfigurationInEveryMode) {
    struct Case {
        const char* stored;
        const char* mode;
        const char* expected;
    };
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
        EXPECT_TRUE(engine->Saved());
        EXPECT_EQ(Written(*engine, QString::fromUtf8(c.mode)), QString::fromUtf8(c.expected));
    }
}

TEST_P(EngineConfigurationTest, ReadsTheDataElementOnlyWhenTheHostReadsTheDatabase) {
    pugi::xml_document data;
    data.load_string(kKey2);
    search->configXml = QString::fromUtf8(kKey1);

    const auto engine = NewCollectionEngine();
    framework->SetAccessMode(1);
    engine->Initialize(framework, search, DataArg(data.document_element()));
    EXPECT_EQ(engine->TargetTypeKey(), 2);
    engine->Initialize(framework, search, DataArg());
    EXPECT_EQ(engine->TargetTypeKey(), 0);
    EXPECT_EQ(Written(*engine, QStringLiteral("storage")), QString::fromUtf8(kEmpty));

    framework->SetAccessMode(2);
    engine->SetIsSectionSearch(true);
    engine->Initialize(framework, search, DataArg(data.document_element()));
    EXPECT_EQ(engine->TargetTypeKey(), 1);
    EXPECT_FALSE(engine->IsSectionSearch());
}

TEST_P(EngineConfigurationTest, ResolvesTheTargetTypeByKeyOrName) {
    auto engine = EngineFromStored(QString::fromUtf8(kKey1));
    ASSERT_NE(engine->TargetType(), nullptr);
    EXPECT_EQ(engine->TargetType()->Name(), QStringLiteral("Experiment"));

    engine = EngineFromStored(QString::fromUtf8(kPerson));
    EXPECT_EQ(engine->TargetTypeKey(), 0);
    ASSERT_NE(engine->TargetType(), nullptr);
    EXPECT_EQ(engine->TargetTypeKey(), 4);
    EXPECT_EQ(engine->TargetTypeName(), QStringLiteral("Person"));
    EXPECT_TRUE(engine->Saved());

    // The key setter drops the cached type and the name.
    engine->SetTargetTypeKey(2);
    EXPECT_FALSE(engine->Saved());
    EXPECT_EQ(engine->TargetTypeName(), QString());
    EXPECT_EQ(engine->TargetType()->Name(), QStringLiteral("Saved Collection Search Results"));

    EXPECT_EQ(EngineFromStored(QString::fromUtf8(kKey99))->TargetType(), nullptr);
    EXPECT_EQ(EngineFromStored(QString())->TargetType(), nullptr);
}

// Save reads the element as a change: it stores the configuration (XML, or NULL for no target
// type) only when that changed it, after handing the engine to the host search.
TEST_P(EngineConfigurationTest, SaveStoresOnlyAChangedConfiguration) {
    struct Case {
        const char* stored;
        const char* element;
        std::optional<const char*> column;  // nullopt: nothing written
        bool null = false;                  // written as NULL
    };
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
        SetStoredColumn(untouched);
        search->notified.clear();
        SaveXml(*engine, c.element);
        EXPECT_TRUE(engine->Saved());
        const QVariant column = StoredColumn();
        if (!c.column) {
            EXPECT_EQ(column.toString(), untouched);
            EXPECT_TRUE(search->notified.empty());
        } else if (c.null) {
            EXPECT_TRUE(column.isNull()) << column.toString().toStdString();
        } else {
            EXPECT_EQ(column.toString(), QString::fromUtf8(*c.column));
        }
        if (c.column) {
            ASSERT_EQ(search->notified.size(), 1u);
            EXPECT_EQ(search->notified.front(), engine->QVObject());
        }
    }
}

TEST_P(EngineConfigurationTest, StoresWithTheSpecifiedStatement) {
    const auto recorder = std::make_shared<RecordingDatabase>(DbPtr());
    framework->SetDatabaseObject(recorder);
    const auto engine = EngineFromStored(QString::fromUtf8(kKey1));
    SaveXml(*engine, kKey2);
    pugi::xml_document empty;
    empty.load_string(kEmpty);
    engine->Load(empty.document_element());
    EXPECT_EQ(recorder->statements,
              (QStringList{QStringLiteral("UPDATE ELN_searches SET  config_xml = ") +
                               Db().SqlLiteral(QString::fromUtf8(kKey2), false) +
                               QStringLiteral(" WHERE primary_key = 40"),
                           QStringLiteral("UPDATE ELN_searches SET  config_xml = NULL WHERE "
                                          "primary_key = 40")}));
    EXPECT_TRUE(StoredColumn().isNull());
}

TEST_P(EngineConfigurationTest, ABadKeyIsATypeMismatch) {
    const auto engine = EngineFromStored(QString::fromUtf8(kKey1));
    try {
        SaveXml(
            *engine,
            "<collectionSearchEngine><targetCollectionType key=\"one\"/></collectionSearchEngine>");
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), Error::kTypeMismatch);
    }
    EXPECT_EQ(engine->TargetTypeKey(), 1);
}

TEST_P(EngineConfigurationTest, SaveCommandOnlyWhenChanged) {
    const auto engine = EngineFromStored(QString::fromUtf8(kKey1));
    pugi::xml_document commands;
    engine->AppendSaveCommand(commands);
    EXPECT_FALSE(commands.document_element());

    engine->SetTargetTypeKey(2);
    engine->AppendSaveCommand(commands);
    EXPECT_EQ(XmlText(commands.document_element()),
              QStringLiteral("<save><saveObject><object><search key=\"40\"><tag/></search></object>"
                             "<data>") +
                  QString::fromUtf8(kKey2) + QStringLiteral("</data></saveObject></save>"));

    engine->SaveCompleted();
    EXPECT_TRUE(engine->Saved());
    pugi::xml_document after;
    engine->AppendSaveCommand(after);
    EXPECT_FALSE(after.document_element());
}

TEST_P(EngineConfigurationTest, ObjectOperations) {
    const auto engine = NewCollectionEngine();
    EXPECT_EQ(engine->Object(), engine->QVObject()->Object());
    EXPECT_EQ(engine->Description(QVariant(0)), QStringLiteral("search Experiments"));

    pugi::xml_document document;
    pugi::xml_node object = document.append_child("object");
    const pugi::xml_node tag = engine->XMLAppendPath(object, QVariant(0));
    EXPECT_STREQ(tag.name(), "tag");
    EXPECT_EQ(XmlText(object),
              QStringLiteral("<object><search key=\"40\"><tag/></search></object>"));

    engine->Delete();
    EXPECT_EQ(Written(*engine, QStringLiteral("storage")), QString::fromUtf8(kEmpty));
}

TEST_P(EngineConfigurationTest, UnsupportedOperationsAndCommandsAreRefused) {
    const auto engine = NewCollectionEngine();
    pugi::xml_document document;
    const pugi::xml_node element = document.append_child("x");
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* description;
    };
    const Case cases[] = {
        {"XMLResolve", [&] { engine->XMLResolve(QStringLiteral("field"), element); },
         "the type \"field\" cannot be resolved from the search Experiments"},
        {"XMLCount", [&] { engine->XMLCount(element, QStringLiteral("section")); },
         "the type \"section\" cannot be resolved from the search Experiments"},
        {"XMLCreate", [&] { engine->XMLCreate(QStringLiteral("field"), element); },
         "the type \"field\" is not recognized"},
        {"XMLDelete", [&] { engine->XMLDelete(element); },
         "XMLDelete not supported for CollectionSearchEngine"},
        {"XMLDeleteCollection", [&] { engine->XMLDeleteCollection(QStringLiteral("f"), element); },
         "XMLDeleteCollection not supported for CollectionSearchEngine"},
        {"XMLDuplicate", [&] { engine->XMLDuplicate(element); },
         "XMLDuplicate not supported for CollectionSearchEngine"},
        {"XMLMove", [&] { engine->XMLMove(element); },
         "XMLMove not supported for CollectionSearchEngine"},
        {"unknown command",
         [&] {
             pugi::xml_document command;
             pugi::xml_document result;
             engine->XMLDoCommand(command.append_child("getData"), result);
         },
         "the command \"getData\" is not recognized for this collection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.Number(), Error::kObjectError);
            EXPECT_EQ(error.Description(), QString::fromUtf8(c.description));
            EXPECT_EQ(error.Source(), QString());
        }
    }
}

TEST_P(EngineConfigurationTest, PropertiesReportsThatTheDialogIsMissing) {
    const auto engine = NewCollectionEngine();
    engine->Properties();
    EXPECT_EQ(
        framework->messages,
        QStringList{QStringLiteral("Error Setting Collection Search Engine Properties|Sorry, "
                                   "the search engine configuration dialog is not available.")});
    EXPECT_TRUE(
        framework->log.contains(QStringLiteral("Source: CollectionSearchEngine::Properties")));
}

TEST_P(EngineConfigurationTest, TerminateReleasesTheHostObjects) {
    const auto engine = NewCollectionEngine();
    engine->Terminate();
    try {
        engine->Description(QVariant(0));
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), Error::kMissingObject);
    }
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(EngineConfigurationTest);

}  // namespace
}  // namespace qvsearch::test
