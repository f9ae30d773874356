#include <gtest/gtest.h>

#include <QDateTime>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/Framework.h"
#include "host/model/HitList.h"
#include "host/model/HitListSearch.h"
#include "host/model/HitListSearchScope.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSession.h"
#include "host/model/SavedResults.h"
#include "host/model/SearchFormEditor.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::hosttest {
namespace {

using host::HitListSearch;
using host::HostSearch;
using host::Notebook;

// The search that found a hit list: recorded with the hits when a search writes them, carried to
// a saved list, and back to the session's hits when the list is loaded.
class HitListSearchTest : public HostModelTest {
protected:
    void SetUp() override {
        HostModelTest::SetUp();
        if (HasFatalFailure()) return;
        ada = OpenNotebook();
        byName = MakeSearch(*ada);
        SetName(*byName, QStringLiteral("Alpha"));
        host::SearchFormEditor editor = ada->Editor();
        other = editor.CreateSearch(QStringLiteral("Others & co."),
                                    QStringLiteral("QVSearchEngine9.CollectionSearchEngine"),
                                    kSearchFormType);
        editor.AddSection(*other, kFormSectionType, QStringLiteral("Criteria"));
        SetName(*other, QStringLiteral("Beta"));
    }
    void TearDown() override {
        other.reset();
        byName.reset();
        ada.reset();
        HostModelTest::TearDown();
    }

    void SetName(HostSearch& search, const QString& contains) {
        pugi::xml_document criteria;
        ada->Editor().SetCellCriteria(
            *FirstSection(search), kCollectionField,
            Parse(criteria, NameCriteria(QStringLiteral("contains"), contains)));
        ada->GetFramework().Locks().ReleaseAll();
    }
    // The newest version of the search's collection: the one its stored criteria are of.
    int32_t NewestVersion(const HostSearch& search) {
        return static_cast<int32_t>(
            Count(QStringLiteral("SELECT MAX(primary_key) FROM qva_versions WHERE "
                                 "collection_key = %1")
                      .arg(search.CollectionKey())));
    }
    // Runs search as a front end does: named, with the criteria of version when given.
    void RunNamed(HostSearch& search, std::optional<int32_t> version = std::nullopt) {
        const host::HitListSearchScope named(ada->HostDatabase(), search, version);
        search.Engine()->Search(nullptr);
    }
    std::optional<HitListSearch::Record> OfSession() {
        return HitListSearch(ada->HostDatabase()).OfSession(ada->Session().Key());
    }
    // The keys of the session's collection hits, in key order.
    std::vector<int64_t> Hits() {
        std::vector<int64_t> keys;
        const host::SqlResult rows = Db().Run(
            QStringLiteral("SELECT collection_key FROM eln_hit_lists WHERE session_key = %1"
                           " ORDER BY collection_key")
                .arg(ada->Session().Key()),
            {}, QStringLiteral("HitListSearchTest"));
        for (const host::SqlResult::Row& row : rows.Rows()) keys.push_back(row.at(0).toLongLong());
        return keys;
    }

    std::unique_ptr<Notebook> ada;
    std::shared_ptr<HostSearch> byName;  // "Experiments by name": name contains "Alpha"
    std::shared_ptr<HostSearch> other;   // "Others & co.": name contains "Beta"
};

TEST_P(HitListSearchTest, ASearchRecordsItselfAndItsCriteriaVersionWithItsHits) {
    const int32_t first = NewestVersion(*byName);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    RunNamed(*byName);
    EXPECT_EQ(Hits(), std::vector<int64_t>{kAlpha});
    std::optional<HitListSearch::Record> found = OfSession();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->searchKey, byName->Key());
    EXPECT_EQ(found->title, QStringLiteral("Experiments by name"));
    EXPECT_EQ(found->version, first);
    EXPECT_GE(found->searchedUtc, before);
    EXPECT_LE(found->searchedUtc, QDateTime::currentDateTimeUtc().addSecs(1));

    // New criteria are a new version; a rerun of the first one records the version it ran.
    SetName(*byName, QStringLiteral("experiment"));
    ASSERT_GT(NewestVersion(*byName), first);
    RunNamed(*byName);
    EXPECT_EQ(OfSession()->version, NewestVersion(*byName));
    RunNamed(*byName, first);
    EXPECT_EQ(OfSession()->version, first);

    // Hits written by no named search are of a search the notebook cannot name.
    other->Engine()->Search(nullptr);
    EXPECT_EQ(Hits(), std::vector<int64_t>{kBeta});
    EXPECT_FALSE(OfSession().has_value());

    RunNamed(*other);
    ASSERT_TRUE(OfSession().has_value());
    EXPECT_EQ(OfSession()->title, QStringLiteral("Others & co."));
    // The end of the session takes the record with the hits.
    ada->Session().End(ada->HostDatabase());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_hit_list_searches")), 0);
}

// The record is written in the transaction that puts the hits in place: a search joined to a
// transaction that is rolled back leaves both the hits and the record of before.
TEST_P(HitListSearchTest, ARolledBackSearchLeavesTheRecordWithTheHitsOfBefore) {
    RunNamed(*byName);
    const std::optional<HitListSearch::Record> before = OfSession();
    ASSERT_TRUE(before.has_value());
    {
        host::WriteTransaction transaction(ada->HostDatabase());
        RunNamed(*other);
        ASSERT_EQ(OfSession()->searchKey, other->Key()) << "seen inside the transaction";
    }
    EXPECT_EQ(Hits(), std::vector<int64_t>{kAlpha});
    ASSERT_TRUE(OfSession().has_value());
    EXPECT_EQ(OfSession()->searchKey, byName->Key());
    EXPECT_EQ(OfSession()->version, before->version);
    EXPECT_EQ(OfSession()->searchedUtc, before->searchedUtc);

    // Committed, the record goes with the hits.
    {
        host::WriteTransaction transaction(ada->HostDatabase());
        RunNamed(*other);
        transaction.Commit();
    }
    EXPECT_EQ(Hits(), std::vector<int64_t>{kBeta});
    EXPECT_EQ(OfSession()->searchKey, other->Key());
}

TEST_P(HitListSearchTest, SavedHitsKeepTheNameOfTheirSearchWhateverSavesThemAndLoadBackWithIt) {
    RunNamed(*byName);
    const std::optional<HitListSearch::Record> found = OfSession();
    ASSERT_TRUE(found.has_value());

    // Saved through the other search's engine (the one a window shows, or the command line's):
    // the list is named by the search that found the hits.
    host::SavedResults saved(ada->GetFramework());
    const int32_t key = ada->SaveResults(*other);
    const std::optional<host::SavedResults::Entry> entry = saved.Find(key);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->search, QStringLiteral("Experiments by name"));
    ASSERT_TRUE(entry->found.has_value());
    EXPECT_EQ(entry->found->searchKey, byName->Key());
    EXPECT_EQ(entry->found->version, found->version);
    EXPECT_EQ(entry->found->searchedUtc, found->searchedUtc);
    EXPECT_EQ(host::SavedResults::SearchText(*entry),
              QStringLiteral("\"Experiments by name\" (version %1)").arg(*found->version));
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT description FROM qva_versions WHERE "
                                             "collection_key = %1")
                                  .arg(key))
                  .toString(),
              QStringLiteral("Save the hits of the search \"Experiments by name\""));

    // Other hits, then the saved ones back: with them, the search that found them.
    RunNamed(*other);
    EXPECT_EQ(saved.Load(key), 1);
    EXPECT_EQ(Hits(), std::vector<int64_t>{kAlpha});
    const std::optional<HitListSearch::Record> back = OfSession();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->searchKey, byName->Key());
    EXPECT_EQ(back->version, found->version);
    EXPECT_EQ(back->searchedUtc, found->searchedUtc);
    // Saved again from there, the new list names the same search.
    const int32_t again = ada->SaveResults(*other);
    EXPECT_EQ(saved.Find(again)->search, QStringLiteral("Experiments by name"));

    // Hits of no named search make a list of an unknown search, not of the saving one.
    other->Engine()->Search(nullptr);
    const int32_t unnamed = ada->SaveResults(*other);
    const std::optional<host::SavedResults::Entry> unknown = saved.Find(unnamed);
    ASSERT_TRUE(unknown.has_value());
    EXPECT_TRUE(unknown->search.isEmpty());
    EXPECT_FALSE(unknown->found.has_value());
    EXPECT_EQ(host::SavedResults::SearchText(*unknown), QStringLiteral("(search unknown)"));
    EXPECT_EQ(saved.Load(unnamed), 1);
    EXPECT_FALSE(OfSession().has_value()) << "loading a list of no known search";
    EXPECT_EQ(saved.List().size(), 3u);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(HitListSearchTest);

}  // namespace
}  // namespace qvsearch::hosttest
