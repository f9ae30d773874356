/*
 * Tests SearchFormEditor against the rows it leaves in the database. It checks the first section a
 * new search gets with its default criteria, and copying and deleting sections. It also checks
 * that an unknown engine class or section type is refused without leftover rows, and that saving
 * search results makes a new collection. Each test reads tables directly with Count and Db()
 * instead of trusting the model objects alone.
 */
#include <gtest/gtest.h>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostCollectionCreator.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSession.h"
#include "host/model/ObjectCache.h"
#include "host/model/SearchFormEditor.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::hosttest {
namespace {

using host::HostSearch;
using host::HostSection;
using host::Notebook;

// Adds nothing to HostModelTest.
class SearchFormEditorTest : public HostModelTest {};

// A search's first section, named "Criteria", is created in the search's collection. It comes with
// one default criteria row (not a name search, comparison 'is') and one audit row, all in the
// action that created the section.
TEST_P(SearchFormEditorTest, ANewSectionHasTheDefaultCriteriaOfItsFieldsInOneAction) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const std::shared_ptr<HostSection> section = FirstSection(*search);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->Name(), QStringLiteral("Criteria"));
    EXPECT_EQ(section->CollectionKey(), search->CollectionKey());

    // version_created holds the key of the qva_versions row of the creating action, which the next
    // queries check.
    const int64_t action =
        Count(QStringLiteral("SELECT version_created FROM eln_sections WHERE primary_key = %1")
                  .arg(section->Key()));
    EXPECT_EQ(Count(QStringLiteral("SELECT collection_key FROM qva_versions WHERE primary_key = %1")
                        .arg(action)),
              search->CollectionKey());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_collection_queries WHERE section_key "
                                   "= %1 AND field_key = %2 AND is_name_search = 0 AND "
                                   "name_comparison = 'is'")
                        .arg(section->Key())
                        .arg(kCollectionField)),
              1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_collection_queries WHERE section_key "
                                   "= %1 AND action_key = %2")
                        .arg(section->Key())
                        .arg(action)),
              1);
}

// A copy gets its own stored criteria and follows the original in the form. Deleting a section
// records a version with a description naming it, removes it from the form and the object cache,
// and leaves its criteria rows in place.
TEST_P(SearchFormEditorTest, CopiedSectionsCarryTheCriteriaAndDeletedOnesLeaveTheForm) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    host::SearchFormEditor editor = notebook->Editor();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const std::shared_ptr<HostSection> first = FirstSection(*search);
    pugi::xml_document criteria;
    editor.SetCellCriteria(
        *first, kCollectionField,
        Parse(criteria, NameCriteria(QStringLiteral("is"), QStringLiteral("x"))));

    // The copy's stored name target is "x", so CopySection writes the original's criteria for the
    // new section key.
    const std::shared_ptr<HostSection> copy = editor.CopySection(*first, QStringLiteral("Copy"));
    EXPECT_EQ(StoredNameTarget(copy->Key()), QStringLiteral("x"));
    std::shared_ptr<host::HostForm> form = search->HostFormNow();
    ASSERT_EQ(form->SectionCount(), 2);
    EXPECT_EQ(form->Sections()[0], first);
    EXPECT_EQ(form->Sections()[1], copy);

    const int32_t firstKey = first->Key();
    // The key is kept before the delete so the section's rows and cache entry can still be looked
    // up afterwards.
    editor.DeleteSection(*first);
    const int64_t deletedBy =
        Count(QStringLiteral("SELECT version_deleted FROM eln_sections WHERE primary_key = %1")
                  .arg(firstKey));
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT description FROM qva_versions WHERE "
                                             "primary_key = %1")
                                  .arg(deletedBy))
                  .toString(),
              QStringLiteral("Delete section \"Criteria\""));
    form = search->HostFormNow();
    ASSERT_EQ(form->SectionCount(), 1);
    EXPECT_EQ(form->Sections()[0], copy);
    // After the delete, the object cache throws Error for the old key instead of returning the
    // section.
    EXPECT_THROW(notebook->GetFramework().Objects().Section(firstKey), Error);
    // The criteria rows of a deleted section stay, as the fields leave them.
    EXPECT_EQ(StoredNameTarget(firstKey), QStringLiteral("x"));
}

// A failed CreateSearch leaves no rows, and AddSection with the unknown section type 999 adds no
// section. The single new collection comes from the MakeSearch call inside the AddSection
// expression, which is why one search and one section remain.
TEST_P(SearchFormEditorTest, AnUnknownEngineClassCreatesNothing) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const int64_t collections = Count(QStringLiteral("SELECT COUNT(*) FROM eln_collections"));
    EXPECT_THROW(
        notebook->Editor().CreateSearch(
            QStringLiteral("Broken"), QStringLiteral("QVSearchEngine9.NoEngine"), kSearchFormType),
        Error);
    EXPECT_THROW(notebook->Editor().AddSection(*MakeSearch(*notebook), 999, QStringLiteral("X")),
                 Error);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_collections")), collections + 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_searches")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_sections")), 1);
}

// The " " criterion matches every collection whose name holds a space, and the check against
// qvv_collections ties the hit count to that. SaveResults then makes a "Search Results" collection
// of type kSavedCollectionResultsType, owned by kLovelace and open to kAda. That collection gets
// one section whose saved hit list has as many rows as there were hits, all in one version.
TEST_P(SearchFormEditorTest, SavedResultsGoToANewCollectionOfTheUser) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    pugi::xml_document criteria;
    notebook->Editor().SetCellCriteria(
        *FirstSection(*search), kCollectionField,
        Parse(criteria, NameCriteria(QStringLiteral("contains"), QStringLiteral(" "))));
    // Search(nullptr) fills eln_hit_lists for the notebook's session, which is why the rows are
    // counted by session_key.
    search->Engine()->Search(nullptr);
    const int64_t hits =
        Count(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists WHERE session_key = %1")
                  .arg(notebook->Session().Key()));
    EXPECT_GT(hits, 0);
    EXPECT_EQ(hits, Count(QStringLiteral("SELECT COUNT(*) FROM qvv_collections WHERE name LIKE "
                                         "'% %'")));

    const auto creator = std::make_shared<host::HostCollectionCreator>(notebook->SharedFramework());
    search->Engine()->SaveResults(nullptr, creator);

    // MAX picks the newest collection of that name, and its section_set_key serves as the
    // collection key in the queries that follow.
    const int64_t saved = Count(QStringLiteral(
        "SELECT MAX(section_set_key) FROM eln_collections WHERE name = 'Search Results'"));
    EXPECT_EQ(Count(QStringLiteral("SELECT collection_type_key FROM eln_collections WHERE "
                                   "section_set_key = %1")
                        .arg(saved)),
              kSavedCollectionResultsType);
    EXPECT_EQ(Count(QStringLiteral("SELECT owner_key FROM eln_collections WHERE section_set_key = "
                                   "%1")
                        .arg(saved)),
              kLovelace);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qvv_collection_access WHERE "
                                   "collection_key = %1 AND grantee_key = %2")
                        .arg(saved)
                        .arg(kAda)),
              1);
    const int64_t section =
        Count(QStringLiteral("SELECT primary_key FROM eln_sections WHERE collection_key = %1")
                  .arg(saved));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_saved_hit_lists WHERE "
                                   "saved_section_key = %1")
                        .arg(section)),
              hits);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions WHERE collection_key = %1")
                        .arg(saved)),
              1);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SearchFormEditorTest);

}  // namespace
}  // namespace qvsearch::hosttest
