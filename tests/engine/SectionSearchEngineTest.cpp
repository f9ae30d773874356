/*
 * Tests the section search engine as a wrapper around a collection search engine that searches
 * sections. The tests check that it expands collection hits to section hits, writes and saves the
 * held engine's configuration, reports errors under the held engine's name, and releases and
 * rebuilds the held engine across Terminate and Initialize. Each test builds a search through the
 * HostEngineTest fixture, gets its engine with EngineOf, and checks the session's hits or the
 * stored configuration in the database. The instantiation at the end runs every test for each
 * parameter the macro supplies.
 */
#include <gtest/gtest.h>

#include "support/HostEngineTest.h"
#include "engine/CollectionSearchEngine.h"
#include "engine/SectionSearchEngine.h"
#include "host/db/Database.h"
#include "host/model/ComponentLibrary.h"
#include "host/model/Framework.h"
#include "host/model/HostSearch.h"
#include "support/ErrorExpectation.h"
#include "support/TestFramework.h"

namespace qvsearch::test {
namespace {

class SectionSearchEngineTest : public HostEngineTest {
protected:
    // When the search's engine is not a SectionSearchEngine, the cast yields null: EXPECT_NE
    // records a non-fatal failure and the test goes on with that null.
    std::shared_ptr<SectionSearchEngine> EngineOf(host::HostSearch& search) {
        auto engine = std::dynamic_pointer_cast<SectionSearchEngine>(search.Engine());
        EXPECT_NE(engine, nullptr);
        return engine;
    }

    // Reads the configuration text the host stored for this search; a NULL column comes back from
    // QVariant::toString as an empty string.
    QString StoredConfiguration(host::HostSearch& search) {
        return Db()
            .QueryValue(QStringLiteral("SELECT config_xml FROM eln_searches WHERE primary_key = %1")
                            .arg(search.Key()))
            .toString();
    }
};

TEST_P(SectionSearchEngineTest, HoldsACollectionEngineThatSearchesSections) {
    const auto search = StandardSearch("SectionSearchEngine");
    const auto engine = EngineOf(*search);
    // IsSectionSearch is asked of the held engine, and the wrapper's Object must be the very
    // object its QVObject exposes.
    EXPECT_TRUE(engine->Engine().IsSectionSearch());
    EXPECT_EQ(engine->Object(), engine->QVObject()->Object());
    EXPECT_EQ(engine->Object()->TypeName(), QStringLiteral("SectionSearchEngine"));

    // With join type Add, the collection hits 10 and 12 written beforehand are expanded to their
    // sections and merged with the search's own hits; collection 11's sections were not among the
    // prior hits, so they come from the search itself.
    SetJoinType(*FirstSection(*search), kJoinTypeAdd);
    WriteHits(Db(), SessionA(), CollectionHits({10, 12}));
    Search(*search);
    const HitRows hits = ReadHits(Db(), SessionA());
    EXPECT_EQ(Format(hits),
              Format(SectionHits({{10, 100}, {10, 101}, {11, 110}, {11, 111}, {12, 120}})));
    // Every row after the section search has a section key, including the rows that began as
    // collection hits.
    for (const HitRow& hit : hits) EXPECT_TRUE(hit.sectionKey.has_value());
}

// The section engine's configuration is the collection engine's, and the host saves it the way
// it saves any configuration object: save command, routed Save, completion.
TEST_P(SectionSearchEngineTest, WritesAndStoresTheCollectionEnginesConfiguration) {
    const auto search = StandardSearch("SectionSearchEngine");
    // The configuration is stored by key straight into the database before the engine is fetched;
    // on export key 1 is written as the type name "Experiment".
    Db().Execute(QStringLiteral("UPDATE eln_searches SET config_xml = '<collectionSearchEngine>"
                                "<targetCollectionType key=\"1\"/></collectionSearchEngine>' "
                                "WHERE primary_key = %1")
                     .arg(search->Key()));
    const auto engine = EngineOf(*search);
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("data");
    engine->XMLAppendData(parent, QStringLiteral("export"));
    EXPECT_EQ(XmlText(parent.first_child()),
              QStringLiteral("<collectionSearchEngine><targetCollectionType name=\"Experiment\"/>"
                             "</collectionSearchEngine>"));

    // Changing the target type clears the held engine's saved flag; routing the save through the
    // collection type stores key 3 and sets the flag again.
    engine->Engine().SetTargetTypeKey(3);
    EXPECT_FALSE(engine->Engine().Saved());
    search->CollectionType()->SaveConfigurationObject(engine, QStringLiteral("Saving changes"));
    EXPECT_TRUE(engine->Engine().Saved());
    EXPECT_EQ(
        StoredConfiguration(*search),
        QStringLiteral(
            "<collectionSearchEngine><targetCollectionType key=\"3\"/></collectionSearchEngine>"));

    pugi::xml_document cleared;
    cleared.load_string("<collectionSearchEngine/>");
    // Loading an empty configuration element leaves the column SQL NULL rather than storing the
    // element's text.
    engine->Load(cleared.document_element());
    EXPECT_TRUE(Db().QueryValue(QStringLiteral("SELECT config_xml FROM eln_searches WHERE "
                                               "primary_key = %1")
                                    .arg(search->Key()))
                    .isNull());
}

TEST_P(SectionSearchEngineTest, ErrorsNameTheHeldEngine) {
    const auto search = EmptySearch("SectionSearchEngine");
    const auto engine = EngineOf(*search);
    pugi::xml_document document;
    // The unsupported-operation message names CollectionSearchEngine, the held engine, not the
    // wrapper.
    test::ExpectError(
        [&] { engine->XMLDelete(document.append_child("x")); },
        {.description = QStringLiteral("XMLDelete not supported for CollectionSearchEngine")});
    // Searching the empty form fails with error 9, and the error's source is the held engine's
    // XMLSearch.
    const Error error = SearchError(*search);
    EXPECT_EQ(error.Number(), 9);
    EXPECT_TRUE(error.Source().startsWith(QStringLiteral("CollectionSearchEngine::XMLSearch/")));
}

TEST_P(SectionSearchEngineTest, TerminateReleasesTheHeldEngine) {
    const auto search = StandardSearch("SectionSearchEngine");
    const auto engine = EngineOf(*search);
    // The notebook's library created the engine and counts its objects.
    const int64_t withEngine = Book().Library().LiveObjectCount();
    // Terminate releases exactly one library object, the held engine, so the live count drops by
    // one.
    engine->Terminate();
    EXPECT_EQ(Book().Library().LiveObjectCount(), withEngine - 1);
    // With the held engine gone, Description fails with kMissingObject until Initialize builds a
    // new held engine.
    test::ExpectError([&] { engine->Description(QVariant(0)); }, {.number = Error::kMissingObject});
    engine->Initialize(Book().SharedFramework(), search, DataArg());
    EXPECT_EQ(engine->Description(QVariant(0)), search->QVObject()->Description(QVariant(0)));
    EXPECT_TRUE(engine->Engine().IsSectionSearch());
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SectionSearchEngineTest);

}  // namespace
}  // namespace qvsearch::test
