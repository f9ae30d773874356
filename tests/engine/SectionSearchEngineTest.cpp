#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/CollectionSearchEngine.h"
#include "engine/SectionSearchEngine.h"
#include "host/db/Database.h"
#include "qvsearch/ClassFactory.h"

namespace qvsearch::test {
namespace {

class SectionSearchEngineTest : public EngineTest {};

TEST_P(SectionSearchEngineTest, HoldsACollectionEngineThatSearchesSections) {
    BuildStandardForm();
    const auto engine = NewSectionEngine();
    EXPECT_TRUE(engine->Engine().IsSectionSearch());
    EXPECT_EQ(engine->Object(), engine->QVObject()->Object());
    EXPECT_EQ(engine->Object()->TypeName(), QStringLiteral("SectionSearchEngine"));

    WriteHits(Db(), SessionA(), CollectionHits({10, 12}));
    RunSearch(*engine, kJoinTypeAdd);
    const HitRows hits = ReadHits(Db(), SessionA());
    EXPECT_EQ(hits, SectionHits({{10, 100}, {10, 101}, {11, 111}, {12, 120}}));
    for (const HitRow& hit : hits) EXPECT_TRUE(hit.sectionKey.has_value());
}

TEST_P(SectionSearchEngineTest, WritesAndStoresTheCollectionEnginesConfiguration) {
    search->configXml = QStringLiteral(
        "<collectionSearchEngine><targetCollectionType key=\"1\"/></collectionSearchEngine>");
    const auto engine = NewSectionEngine();
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("data");
    engine->XMLAppendData(parent, QStringLiteral("export"));
    EXPECT_EQ(XmlText(parent.first_child()),
              QStringLiteral("<collectionSearchEngine><targetCollectionType name=\"Experiment\"/>"
                             "</collectionSearchEngine>"));

    pugi::xml_document changed;
    changed.load_string(
        "<collectionSearchEngine><targetCollectionType key=\"3\"/></collectionSearchEngine>");
    engine->Load(changed.document_element());
    EXPECT_EQ(
        Db().QueryValue(QStringLiteral("SELECT config_xml FROM eln_searches WHERE "
                                       "primary_key = 40"))
            .toString(),
        QStringLiteral(
            "<collectionSearchEngine><targetCollectionType key=\"3\"/></collectionSearchEngine>"));

    engine->Engine().SetTargetTypeKey(2);
    pugi::xml_document commands;
    engine->AppendSaveCommand(commands);
    EXPECT_TRUE(commands.document_element());
    engine->SaveCompleted();
    EXPECT_TRUE(engine->Engine().Saved());
}

TEST_P(SectionSearchEngineTest, ErrorsNameTheHeldEngine) {
    const auto engine = NewSectionEngine();
    pugi::xml_document document;
    try {
        engine->XMLDelete(document.append_child("x"));
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Description(),
                  QStringLiteral("XMLDelete not supported for CollectionSearchEngine"));
    }
    const Error error = SearchError(*engine, kJoinTypeReplace);
    EXPECT_EQ(error.Number(), 9);
    EXPECT_TRUE(error.Source().startsWith(QStringLiteral("CollectionSearchEngine::XMLSearch/")));
}

TEST_P(SectionSearchEngineTest, TerminateReleasesTheHeldEngine) {
    const auto engine = NewSectionEngine();
    const int64_t withEngine = DllGetClassObject()->LiveObjectCount();
    engine->Terminate();
    EXPECT_EQ(DllGetClassObject()->LiveObjectCount(), withEngine - 1);
    try {
        engine->Description(QVariant(0));
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), Error::kMissingObject);
    }
    engine->Initialize(framework, search, DataArg());
    EXPECT_EQ(engine->Description(QVariant(0)), QStringLiteral("search Experiments"));
    EXPECT_TRUE(engine->Engine().IsSectionSearch());
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SectionSearchEngineTest);

}  // namespace
}  // namespace qvsearch::test
