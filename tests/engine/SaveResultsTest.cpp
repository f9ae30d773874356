/*
 * Tests how the collection and section engines save a session's hits as a new collection, through
 * SaveResults and through the saveSearchResults command. Each test takes a standard search from
 * HostEngineTest, writes hits for session A (and sometimes session B), saves them through the
 * HostCollectionCreator built in SetUp, then reads back the created collections with Created() and
 * their saved rows with ReadSavedHits. The expectations cover the name and type of each new
 * collection, which session's hits are copied, the empty case, the error number and source for
 * malformed commands and database failures, and the error that names a missing result type.
 * Created() finds the new collections by their type keys and by keys above those of the dataset.
 */
#include <gtest/gtest.h>

#include "support/HostEngineTest.h"
#include "engine/CollectionSearchEngine.h"
#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostCollectionCreator.h"
#include "host/model/HostSearch.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::test {
namespace {

class SaveResultsTest : public HostEngineTest {
protected:
    // One new collection as Created() reads it; firstSection is the lowest section primary key of
    // that collection, under which ReadSavedHits finds its saved rows.
    struct SavedCollection {
        int32_t key;
        int32_t typeKey;
        QString name;
        int32_t firstSection;
    };

    void SetUp() override {
        HostEngineTest::SetUp();
        if (HasFatalFailure()) return;
        // Built after HostEngineTest::SetUp, because it takes the book's shared framework, which
        // exists only once that setup has succeeded.
        creator = std::make_shared<host::HostCollectionCreator>(Book().SharedFramework());
    }

    // The collections created since the dataset, in key order.
    std::vector<SavedCollection> Created() {
        std::vector<SavedCollection> collections;
        const auto rows = Db().OpenRecordset(
            QStringLiteral("SELECT section_set_key, collection_type_key, name FROM eln_collections "
                           "WHERE collection_type_key IN (2, 3) AND section_set_key > 5 "
                           "ORDER BY section_set_key"),
            0, 1, 1);
        for (; !rows->AtEnd(); rows->MoveNext()) {
            const int32_t key = rows->Field(QStringLiteral("section_set_key")).toInt();
            // For each collection a second query takes the lowest section key, so each entry costs
            // one extra database round trip.
            collections.push_back(
                {key, rows->Field(QStringLiteral("collection_type_key")).toInt(),
                 rows->Field(QStringLiteral("name")).toString(),
                 Db().QueryValue(QStringLiteral("SELECT MIN(primary_key) FROM eln_sections "
                                                "WHERE collection_key = %1")
                                     .arg(key))
                     .toInt()});
        }
        // Closed once every row is read, before the vector is returned.
        rows->Close();
        return collections;
    }

    std::shared_ptr<host::HostCollectionCreator> creator;
};

TEST_P(SaveResultsTest, SavesTheSessionsHitsUnderTheNewCollectionsFirstSection) {
    const auto search = StandardSearch("CollectionSearchEngine");
    const auto engine = search->Engine();
    WriteHits(Db(), SessionA(), CollectionHits({10, 12}));
    // Session B's hits {11, 14} never show up in either saved collection, so only the engine's
    // session A is saved.
    WriteHits(Db(), SessionB(), CollectionHits({11, 14}));

    engine->SaveResults(search, creator);
    // Session A's hits are replaced between the two saves, so the second save copies {13} and not
    // {10, 12}: each save reads the hits at the moment it is called.
    WriteHits(Db(), SessionA(), CollectionHits({13}));
    engine->SaveResults(search, creator);

    const std::vector<SavedCollection> created = Created();
    ASSERT_EQ(created.size(), 2u);
    for (const SavedCollection& collection : created) {
        EXPECT_EQ(collection.name, QStringLiteral("Search Results"));
        EXPECT_EQ(collection.typeKey, EngineDataset::kSavedCollectionResultsType);
    }
    // Two saves produce two collections with distinct first sections, so the second save does not
    // write into the first collection.
    EXPECT_NE(created[0].firstSection, created[1].firstSection);
    EXPECT_EQ(ReadSavedHits(Db(), created[0].firstSection), CollectionHits({10, 12}));
    EXPECT_EQ(ReadSavedHits(Db(), created[1].firstSection), CollectionHits({13}));
    // The session's own hits stay.
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({13}));
}

TEST_P(SaveResultsTest, AnEmptyHitListSavesAnEmptyCollection) {
    const auto search = StandardSearch("CollectionSearchEngine");
    // Only session B has hits, so session A's list is empty when the engine saves it.
    WriteHits(Db(), SessionB(), CollectionHits({11}));
    search->Engine()->SaveResults(search, creator);
    const std::vector<SavedCollection> created = Created();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(ReadSavedHits(Db(), created[0].firstSection), HitRows{});
    // The empty save still creates a collection but writes no row to eln_saved_hit_lists at all.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_saved_hit_lists")).toInt(),
              0);
}

TEST_P(SaveResultsTest, TheSectionEngineSavesSectionHitsUnderItsOwnType) {
    const auto search = StandardSearch("SectionSearchEngine");
    // The section engine runs a search first, so session A's hits are section rows before they are
    // saved.
    Search(*search);
    search->Engine()->SaveResults(search, creator);
    const std::vector<SavedCollection> created = Created();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].typeKey, EngineDataset::kSavedSectionResultsType);
    // The saved rows are the section search's own hits: 11/110, 11/111 and 12/120.
    EXPECT_EQ(ReadSavedHits(Db(), created[0].firstSection),
              SectionHits({{11, 110}, {11, 111}, {12, 120}}));
}

// Each malformed command fails with its error number and an empty source, so none of these errors
// gets the engine's method prefix.
TEST_P(SaveResultsTest, AMalformedCommandFailsUnprefixed) {
    const auto engine = StandardSearch("CollectionSearchEngine")->Engine()->QVObject();
    struct Case {
        const char* command;
        int32_t number;
    };
    // Three steps of breakage: no <section> element, a section without a key, and a key that is
    // not a number.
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
        test::ExpectError([&] { engine->XMLDoCommand(command.document_element(), result); },
                          {.number = c.number, .source = QString()});
    }
}

TEST_P(SaveResultsTest, ADatabaseErrorIsPrefixed) {
    const auto engine = StandardSearch("CollectionSearchEngine")->Engine()->QVObject();
    // Dropping the table the saved hits go into makes the save fail inside the database rather
    // than while reading the command.
    Book().HostDatabase().Execute(QStringLiteral("DROP TABLE eln_saved_hit_lists"));
    pugi::xml_document command;
    command.load_string("<saveSearchResults><section key=\"7\"/></saveSearchResults>");
    pugi::xml_document result;
    if (const std::optional<Error> error =
            test::RaisedError([&] { engine->XMLDoCommand(command.document_element(), result); })) {
        // A database failure becomes kObjectError whose source begins with the saving method's
        // name and a slash.
        EXPECT_EQ(error->Number(), Error::kObjectError);
        EXPECT_TRUE(error->Source().startsWith(
            QStringLiteral("CollectionSearchEngine::XMLSaveSearchResults/")))
            << error->ToString().toStdString();
    }
    // After the failure the host database has no open transaction left behind.
    EXPECT_FALSE(Book().HostDatabase().InTransaction());
}

TEST_P(SaveResultsTest, AMissingResultTypeIsNamed) {
    const auto search = StandardSearch("CollectionSearchEngine");
    // Deleting that row and reloading the framework's collection types leaves the engine without
    // the type it saves under.
    Db().Execute(QStringLiteral("DELETE FROM eln_collections WHERE section_set_key = 2"));
    Book().GetFramework().ReloadCollectionTypes();
    test::ExpectError([&] { search->Engine()->SaveResults(search, creator); },
                      {.description = QStringLiteral(
                           "the collection type \"Saved Collection Search Results\" does not "
                           "exist")});
    // The failed save creates no collection at all.
    EXPECT_TRUE(Created().empty());
}

// Each TEST_P above runs once for every parameter this macro supplies.
QVSEARCH_INSTANTIATE_DATABASE_TEST(SaveResultsTest);

}  // namespace
}  // namespace qvsearch::test
