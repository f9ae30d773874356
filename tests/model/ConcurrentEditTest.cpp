#include <gtest/gtest.h>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/FieldControlSite.h"
#include "host/model/Framework.h"
#include "host/model/HitList.h"
#include "host/model/HitListSearch.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSession.h"
#include "host/model/ObjectCache.h"
#include "host/model/SavedResults.h"
#include "host/model/SearchFormEditor.h"
#include "host/model/SectionLocks.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVSearchEngine.h"
#include "qvsearch/IQVSectionCell.h"

namespace qvsearch::hosttest {
namespace {

using host::HostSearch;
using host::HostSection;
using host::Notebook;

// Two programs on one notebook, and a program that goes on after a failure: what each reads and
// writes stays what the database holds.
class ConcurrentEditTest : public HostModelTest {
protected:
    // Sets the name criterion of the section's collection query as a user of notebook does,
    // and gives the lock back.
    static void SetName(Notebook& notebook, HostSection& section, const QString& target) {
        pugi::xml_document criteria;
        notebook.Editor().SetCellCriteria(
            section, kCollectionField, Parse(criteria, NameCriteria(QStringLiteral("is"), target)));
        notebook.GetFramework().Locks().Release(section.Key());
    }

    // Ada's search with one section, and the same section as Bob's program loads it.
    void OpenBoth() {
        ada = OpenNotebook();
        search = MakeSearch(*ada);
        sectionKey = FirstSection(*search)->Key();
        bob = OpenNotebook(QStringLiteral("bob"));
        bobSection = bob->GetFramework().Objects().Section(sectionKey);
    }
    void TearDown() override {
        bobSection.reset();
        search.reset();
        bob.reset();
        ada.reset();
        HostModelTest::TearDown();
    }

    std::unique_ptr<Notebook> ada;
    std::unique_ptr<Notebook> bob;
    std::shared_ptr<HostSearch> search;
    std::shared_ptr<HostSection> bobSection;
    int32_t sectionKey = 0;
};

TEST_P(ConcurrentEditTest, AGrantedLockLoadsCriteriaSavedElsewhereAgain) {
    OpenBoth();
    const std::shared_ptr<host::HostSectionCell> bobCell =
        bobSection->CellByFieldKey(kCollectionField);
    const std::shared_ptr<IQVSectionCell> shown = bobCell->ComponentCell();

    // Ada saves while Bob's window shows the criteria it read before.
    SetName(*ada, *FirstSection(*search), QStringLiteral("O'BrienSmith"));
    EXPECT_TRUE(bobSection->NewerStoredCriteria().has_value());

    auto site = std::make_shared<host::FieldControlSite>(bob->SharedFramework());
    QStringList told;
    site->onReloaded = [&](int32_t key, const QString& savedBy) {
        told << QStringLiteral("%1|%2").arg(key).arg(savedBy);
    };
    site->LockForWriting(bobCell);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("%1|Ada Lovelace (ada) on ").arg(sectionKey)))
        << told[0].toStdString();
    EXPECT_NE(bobCell->ComponentCell(), shown) << "the cell reads the stored criteria afresh";
    EXPECT_FALSE(bobSection->NewerStoredCriteria().has_value());
    // The lock is Bob's now; asking again reloads nothing.
    site->LockForWriting(bobCell);
    EXPECT_EQ(told.size(), 1);
    site->ReleaseLocks();
}

TEST_P(ConcurrentEditTest, ASaveNeverOverwritesCriteriaSavedAfterTheOnesItRead) {
    OpenBoth();
    SetName(*bob, *bobSection, QStringLiteral("bob's"));
    EXPECT_EQ(StoredNameTarget(sectionKey), QStringLiteral("bob's"));

    // Ada reads the criteria before Bob saves again; her save is refused and stores nothing.
    const std::shared_ptr<HostSection> adaSection = FirstSection(*search);
    adaSection->CellByFieldKey(kCollectionField)->ComponentCell();
    SetName(*bob, *bobSection, QStringLiteral("second"));
    try {
        SetName(*ada, *adaSection, QStringLiteral("third"));
        ADD_FAILURE() << "the save overwrote criteria it had not read";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Description().startsWith(QStringLiteral(
            "the criteria of the section \"Criteria\" of the search \"Experiments by "
            "name\" were saved by Bob Builder (bob) on ")))
            << error.Description().toStdString();
        EXPECT_TRUE(error.Description().endsWith(
            QStringLiteral(" after they were loaded here; they were not overwritten")));
    }
    EXPECT_EQ(StoredNameTarget(sectionKey), QStringLiteral("second"));
    // Read again, the same change is saved.
    ada->GetFramework().Locks().Release(sectionKey);
    adaSection->ReloadCriteria();
    SetName(*ada, *adaSection, QStringLiteral("third"));
    EXPECT_EQ(StoredNameTarget(sectionKey), QStringLiteral("third"));
}

TEST_P(ConcurrentEditTest, ObjectsLoadedInARolledBackTransactionAreForgotten) {
    ada = OpenNotebook();
    search = MakeSearch(*ada);
    host::ObjectCache& objects = ada->GetFramework().Objects();
    int32_t key = 0;
    {
        host::WriteTransaction transaction(ada->HostDatabase());
        key = ada->Editor().AddSection(*search, kFormSectionType, QStringLiteral("Undone"))->Key();
        EXPECT_EQ(objects.Section(key)->Name(), QStringLiteral("Undone"));
    }
    EXPECT_FALSE(ada->HostDatabase().InTransaction());
    EXPECT_THROW(objects.Section(key), Error) << "the section was never stored";
    EXPECT_EQ(search->HostFormNow()->Sections().size(), 1u);

    // What a committed transaction loaded stays.
    {
        host::WriteTransaction transaction(ada->HostDatabase());
        key = ada->Editor().AddSection(*search, kFormSectionType, QStringLiteral("Kept"))->Key();
        transaction.Commit();
    }
    EXPECT_EQ(objects.Section(key).get(), objects.Section(key).get());
    EXPECT_EQ(objects.Section(key)->Name(), QStringLiteral("Kept"));
}

TEST_P(ConcurrentEditTest, SavedResultsKeepToTheGrantsOfNowAndLoadBack) {
    ada = OpenNotebook();
    search = MakeSearch(*ada);
    // The hits of a section search on Alpha and Beta, and Beta itself as a collection hit.
    Db().Execute(QStringLiteral(
        "INSERT INTO eln_sections(primary_key, collection_key, section_type_key, position, name,"
        " version_created) VALUES (301, 30, 1, 1, 'Alpha notes', 1), (311, 31, 1, 1, 'Beta notes', "
        "1)"));
    Db().Execute(
        QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, section_key)"
                       " VALUES (%1, 30, 301), (%1, 31, 311), (%1, 31, NULL)")
            .arg(ada->Session().Key()));
    // As "Experiments by name" would record its hits.
    host::HitListSearch searches(ada->HostDatabase());
    searches.SetOfSession(ada->Session().Key(), searches.Running(*search));
    host::HitList hits(ada->GetFramework());
    host::SavedResults saved(ada->GetFramework());
    EXPECT_FALSE(saved.SameAsHits().has_value());

    // The grant of Beta run is withdrawn after the search: its section hit is not saved.
    Db().Execute(
        QStringLiteral("DELETE FROM eln_grants WHERE collection_key = %1 AND grantee_key = %2")
            .arg(kBeta)
            .arg(kAda));
    const int32_t first = ada->SaveResults(*search);
    const std::optional<host::SavedResults::Entry> entry = saved.Find(first);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->hits, 2);
    EXPECT_EQ(entry->search, QStringLiteral("Experiments by name"));
    EXPECT_EQ(entry->savedBy, QStringLiteral("ada"));
    EXPECT_EQ(entry->name, QStringLiteral("Search Results"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_saved_hit_lists h, eln_sections s"
                                   " WHERE h.saved_section_key = s.primary_key AND s.collection_key"
                                   " = %1 AND h.section_key = 311")
                        .arg(first)),
              0);

    // Granted again and saved again: the newest list is first, and it is the hits now.
    Db().Execute(
        QStringLiteral("INSERT INTO eln_grants(collection_key, grantee_key) VALUES(%1, %2)")
            .arg(kBeta)
            .arg(kAda));
    const int32_t second = ada->SaveResults(*search);
    const std::vector<host::SavedResults::Entry> listed = saved.List();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].collectionKey, second);
    EXPECT_EQ(listed[0].hits, 3);
    EXPECT_EQ(listed[1].collectionKey, first);
    ASSERT_TRUE(saved.SameAsHits().has_value());
    EXPECT_EQ(saved.SameAsHits()->collectionKey, second);

    // Loading the first list back makes its hits the session's.
    EXPECT_EQ(saved.Load(first), 2);
    EXPECT_EQ(hits.Count().hits, 2);
    ASSERT_TRUE(saved.SameAsHits().has_value());
    EXPECT_EQ(saved.SameAsHits()->collectionKey, first) << "the hits are saved already";
    EXPECT_EQ(saved.Load(second), 3);
    EXPECT_THROW(saved.Load(kAlpha), Error) << "no saved list";
    EXPECT_EQ(hits.Count().hits, 3) << "a refused load leaves the hits";
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(ConcurrentEditTest);

}  // namespace
}  // namespace qvsearch::hosttest
