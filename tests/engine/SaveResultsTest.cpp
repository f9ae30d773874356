#include <gtest/gtest.h>

#include "EngineTest.h"
#include "TestCollectionCreator.h"
#include "engine/CollectionSearchEngine.h"
#include "engine/SectionSearchEngine.h"
#include "host/db/Database.h"

namespace qvsearch::test {
namespace {

class SaveResultsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        creator = std::make_shared<TestCollectionCreator>(DbPtr());
    }

    std::shared_ptr<TestCollectionCreator> creator;
};

TEST_P(SaveResultsTest, SavesTheSessionsHitsUnderTheNewCollectionsFirstSection) {
    const auto engine = NewCollectionEngine();
    WriteHits(Db(), SessionA(), CollectionHits({10, 12}));
    WriteHits(Db(), SessionB(), CollectionHits({11, 14}));
    const auto target = std::make_shared<TestSearch>(99, QStringLiteral("target"));

    engine->SaveResults(target, creator);
    WriteHits(Db(), SessionA(), CollectionHits({13}));
    engine->SaveResults(target, creator);

    ASSERT_EQ(creator->created.size(), 2u);
    for (const TestCollectionCreator::Created& created : creator->created) {
        EXPECT_EQ(created.name, QStringLiteral("Search Results"));
        EXPECT_EQ(created.typeName, QStringLiteral("Saved Collection Search Results"));
        EXPECT_EQ(created.position, 0);
        EXPECT_TRUE(created.select);
        EXPECT_EQ(created.creationValue, QVariant(QStringLiteral("creation")));
        EXPECT_EQ(created.target, target);
    }
    EXPECT_NE(creator->created[0].sectionKey, creator->created[1].sectionKey);
    EXPECT_EQ(ReadSavedHits(Db(), creator->created[0].sectionKey), CollectionHits({10, 12}));
    EXPECT_EQ(ReadSavedHits(Db(), creator->created[1].sectionKey), CollectionHits({13}));
    // The session's own hits are left as they are.
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({13}));

    ASSERT_EQ(framework->commands.size(), 2);
    EXPECT_EQ(
        framework->commands[0],
        QStringLiteral("<saveSearchResults><object><search key=\"40\"><tag/></search></object>"
                       "<section key=\"%1\"/></saveSearchResults>")
            .arg(creator->created[0].sectionKey));
}

TEST_P(SaveResultsTest, AnEmptyHitListSavesAnEmptyCollection) {
    const auto engine = NewCollectionEngine();
    WriteHits(Db(), SessionB(), CollectionHits({11}));
    engine->SaveResults(nullptr, creator);
    ASSERT_EQ(creator->created.size(), 1u);
    EXPECT_EQ(ReadSavedHits(Db(), creator->created[0].sectionKey), HitRows{});
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_saved_hit_lists")).toInt(),
              0);
}

TEST_P(SaveResultsTest, TheSectionEngineSavesSectionHitsUnderItsOwnType) {
    BuildStandardForm();
    const auto engine = NewSectionEngine();
    RunSearch(*engine, kJoinTypeReplace);
    engine->SaveResults(nullptr, creator);
    ASSERT_EQ(creator->created.size(), 1u);
    EXPECT_EQ(creator->created[0].typeName, QStringLiteral("Saved Section Search Results"));
    EXPECT_EQ(ReadSavedHits(Db(), creator->created[0].sectionKey),
              SectionHits({{11, 111}, {12, 120}}));
}

TEST_P(SaveResultsTest, AMalformedCommandFailsUnprefixed) {
    const auto engine = NewCollectionEngine();
    struct Case {
        const char* command;
        int32_t number;
    };
    const Case cases[] = {
        {"<saveSearchResults/>", Error::kMissingObject},
        {"<saveSearchResults><section/></saveSearchResults>", Error::kInvalidUseOfNull},
        {"<saveSearchResults><section key=\"twelve\"/></saveSearchResults>", Error::kTypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        pugi::xml_document command;
        command.load_string(c.command);
        pugi::xml_document result;
        try {
            engine->XMLDoCommand(command.document_element(), result);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.Number(), c.number);
            EXPECT_FALSE(error.Source().startsWith(QStringLiteral("CollectionSearchEngine::")));
        }
    }
}

TEST_P(SaveResultsTest, ADatabaseErrorIsPrefixed) {
    const auto engine = NewCollectionEngine();
    WriteHits(Db(), SessionA(), CollectionHits({10}));
    Db().Execute(QStringLiteral("DROP TABLE eln_saved_hit_lists"));
    pugi::xml_document command;
    command.load_string("<saveSearchResults><section key=\"7\"/></saveSearchResults>");
    pugi::xml_document result;
    try {
        engine->XMLDoCommand(command.document_element(), result);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), Error::kObjectError);
        EXPECT_TRUE(error.Source().startsWith(
            QStringLiteral("CollectionSearchEngine::XMLSaveSearchResults/")))
            << error.ToString().toStdString();
    }
    EXPECT_FALSE(Db().InTransaction());
}

TEST_P(SaveResultsTest, AMissingResultTypeIsNamed) {
    Db().Execute(QStringLiteral("DELETE FROM eln_collections WHERE section_set_key = 2"));
    framework->ReloadCollectionTypes();
    try {
        NewCollectionEngine()->SaveResults(nullptr, creator);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Description(),
                  QStringLiteral("the collection type \"Saved Collection Search Results\" does not "
                                 "exist"));
    }
    EXPECT_TRUE(creator->created.empty());
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SaveResultsTest);

}  // namespace
}  // namespace qvsearch::test
