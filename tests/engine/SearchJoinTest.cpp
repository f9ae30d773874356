#include <gtest/gtest.h>

#include "host/db/Database.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "support/HostEngineTest.h"

namespace qvsearch::test {
namespace {

// Every join type, at collection and section level, after previous hits of either level, run by
// the host with the component's cells. The new hits of the standard form are {11, 12, 13, 14}
// (collection search) and 11/110, 11/111, 12/120 (section search: 14 is not granted to user 5,
// 13 has no live section). Previous collection hits {10, 12, 14} expand to the live sections
// user 5 may see: 10/100, 10/101, 12/120 (not 14/140, 14/141).
struct JoinCase {
    const char* name;
    bool sectionSearch;
    bool previousSections;
    int32_t joinType;
    HitRows expected;
};

const HitRows kPreviousCollections = CollectionHits({10, 12, 14});
const HitRows kPreviousSections = SectionHits({{10, 100}, {11, 110}, {12, 120}});
// Session B's rows, which no search of session A may touch.
const HitRows kOtherSession = SectionHits({{10, 100}, {14, 141}});

std::vector<JoinCase> JoinCases() {
    return {
        {"collection after collections: replace", false, false, 0,
         CollectionHits({11, 12, 13, 14})},
        {"collection after collections: refine by collection", false, false, 1,
         CollectionHits({12, 14})},
        {"collection after collections: refine by section", false, false, 2,
         CollectionHits({12, 14})},
        {"collection after collections: exclude by collection", false, false, 3,
         CollectionHits({11, 13})},
        {"collection after collections: exclude by section", false, false, 4,
         CollectionHits({11, 13})},
        {"collection after collections: add", false, false, 5,
         CollectionHits({10, 11, 12, 13, 14})},
        {"collection after collections: remove", false, false, 6, CollectionHits({10})},

        {"collection after sections: replace", false, true, 0, CollectionHits({11, 12, 13, 14})},
        {"collection after sections: refine by collection", false, true, 1,
         CollectionHits({11, 12})},
        {"collection after sections: refine by section", false, true, 2, CollectionHits({11, 12})},
        {"collection after sections: exclude by collection", false, true, 3,
         CollectionHits({13, 14})},
        {"collection after sections: exclude by section", false, true, 4, CollectionHits({13, 14})},
        {"collection after sections: add", false, true, 5, CollectionHits({10, 11, 12, 13, 14})},
        {"collection after sections: remove", false, true, 6, CollectionHits({10})},

        {"section after collections: replace", true, false, 0,
         SectionHits({{11, 110}, {11, 111}, {12, 120}})},
        {"section after collections: refine by collection", true, false, 1,
         SectionHits({{12, 120}})},
        {"section after collections: refine by section", true, false, 2, SectionHits({{12, 120}})},
        {"section after collections: exclude by collection", true, false, 3,
         SectionHits({{11, 110}, {11, 111}})},
        {"section after collections: exclude by section", true, false, 4,
         SectionHits({{11, 110}, {11, 111}})},
        {"section after collections: add", true, false, 5,
         SectionHits({{10, 100}, {10, 101}, {11, 110}, {11, 111}, {12, 120}})},
        {"section after collections: remove", true, false, 6, SectionHits({{10, 100}, {10, 101}})},

        {"section after sections: replace", true, true, 0,
         SectionHits({{11, 110}, {11, 111}, {12, 120}})},
        {"section after sections: refine by collection", true, true, 1,
         SectionHits({{11, 110}, {11, 111}, {12, 120}})},
        {"section after sections: refine by section", true, true, 2,
         SectionHits({{11, 110}, {12, 120}})},
        {"section after sections: exclude by collection", true, true, 3, HitRows{}},
        {"section after sections: exclude by section", true, true, 4, SectionHits({{11, 111}})},
        {"section after sections: add", true, true, 5,
         SectionHits({{10, 100}, {11, 110}, {11, 111}, {12, 120}})},
        {"section after sections: remove", true, true, 6, SectionHits({{10, 100}})},
    };
}

class SearchJoinTest : public HostEngineTest {};

// Both kinds are held to the same hand-computed lists, so they agree with each other; add
// never writes a row twice (the lists are compared with duplicates kept).
TEST_P(SearchJoinTest, EveryJoinTypeAtBothLevelsGivesTheExpectedHits) {
    const auto collectionSearch = StandardSearch("CollectionSearchEngine");
    const auto sectionSearch = StandardSearch("SectionSearchEngine");
    host::Database& notebookDb = Book().HostDatabase();
    for (const JoinCase& c : JoinCases()) {
        SCOPED_TRACE(c.name);
        host::HostSearch& search = c.sectionSearch ? *sectionSearch : *collectionSearch;
        SetJoinType(*FirstSection(search), c.joinType);
        WriteHits(Db(), SessionA(), c.previousSections ? kPreviousSections : kPreviousCollections);
        WriteHits(Db(), SessionB(), kOtherSession);
        Search(search);
        EXPECT_EQ(Format(ReadHits(Db(), SessionA())), Format(c.expected));
        EXPECT_EQ(ReadHits(Db(), SessionB()), kOtherSession);
        EXPECT_EQ(ScratchRowCount(notebookDb), 0);
        // The size the write told, which the list takes instead of counting, is the list's.
        // A replace and an exclude always tell it.
        const std::optional<host::Database::WrittenHits> told =
            notebookDb.TakeWrittenHits(SessionA());
        if (c.joinType == kJoinTypeReplace || c.joinType == kJoinTypeExcludeByCollection ||
            c.joinType == kJoinTypeExcludeBySection) {
            EXPECT_TRUE(told.has_value());
        }
        if (told) {
            EXPECT_EQ(told->rows, static_cast<int64_t>(c.expected.size()));
            EXPECT_EQ(told->sections, c.sectionSearch);
        }
    }
}

// A told size is taken once, and is gone when the connection begins another transaction (which
// may change the list) or when the write fails.
TEST_P(SearchJoinTest, AToldListSizeLastsUntilTakenOrTheNextTransaction) {
    const auto collectionSearch = StandardSearch("CollectionSearchEngine");
    host::Database& notebookDb = Book().HostDatabase();
    Search(*collectionSearch);
    const std::optional<host::Database::WrittenHits> told = notebookDb.TakeWrittenHits(SessionA());
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->rows, 4);
    EXPECT_FALSE(notebookDb.TakeWrittenHits(SessionA()).has_value());

    Search(*collectionSearch);
    EXPECT_FALSE(notebookDb.TakeWrittenHits(SessionB()).has_value());
    Search(*collectionSearch);
    notebookDb.BeginTrans();
    notebookDb.RollbackTrans();
    EXPECT_FALSE(notebookDb.TakeWrittenHits(SessionA()).has_value());

    // A search whose write fails after inserting its rows leaves the hits as they were and
    // tells nothing, not even the size told by the search before it.
    int64_t statements = 0;
    int64_t afterInsert = 0;
    notebookDb.SetStatementObserver([&](const QString&, const QString& sql) {
        ++statements;
        if (sql.startsWith(QStringLiteral("INSERT INTO ELN_hit_lists(")))
            afterInsert = statements + 1;
    });
    Search(*collectionSearch);
    notebookDb.SetStatementObserver({});
    ASSERT_GT(afterInsert, 0);
    WriteHits(Db(), SessionA(), kPreviousCollections);
    Search(*collectionSearch);
    notebookDb.FailStatement(afterInsert);
    EXPECT_NE(SearchError(*collectionSearch).Number(), 0);
    EXPECT_FALSE(notebookDb.TakeWrittenHits(SessionA()).has_value());
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({11, 12, 13, 14}));
}

TEST_P(SearchJoinTest, AddingTwiceKeepsEveryHitOnce) {
    const auto collectionSearch = StandardSearch("CollectionSearchEngine");
    SetJoinType(*FirstSection(*collectionSearch), kJoinTypeAdd);
    WriteHits(Db(), SessionA(), kPreviousCollections);
    Search(*collectionSearch);
    Search(*collectionSearch);
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({10, 11, 12, 13, 14}));

    const auto sectionSearch = StandardSearch("SectionSearchEngine");
    SetJoinType(*FirstSection(*sectionSearch), kJoinTypeAdd);
    Search(*sectionSearch);
    Search(*sectionSearch);
    EXPECT_EQ(Format(ReadHits(Db(), SessionA())),
              Format(SectionHits({{10, 100}, {10, 101}, {11, 110}, {11, 111}, {12, 120}})));
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SearchJoinTest);

}  // namespace
}  // namespace qvsearch::test
