#include <gtest/gtest.h>

#include "support/HostEngineTest.h"
#include "host/db/Database.h"
#include "qvsearch/Types.h"

namespace qvsearch::test {
namespace {

class SectionSearchAccessTest : public HostEngineTest {};

// User 5 may see collection 11 three ways (directly and through groups 7 and 8) and collection 12
// two ways (directly and through group 8): each of their sections is one hit all the same.
TEST_P(SectionSearchAccessTest, CollectionSeenSeveralWaysGivesEachSectionOnce) {
    for (const char* statement :
         {"INSERT INTO eln_groups(primary_key, name) VALUES (8, 'Kinetics')",
          "INSERT INTO eln_group_members(group_key, user_key) VALUES (8, 5), (8, 6)",
          "INSERT INTO eln_grants(collection_key, grantee_key) VALUES (11, 5), (11, 8), (12, 8)"}) {
        Db().Execute(QString::fromLatin1(statement));
    }
    const auto search = StandardSearch("SectionSearchEngine");
    Search(*search);
    EXPECT_EQ(Format(ReadHits(Db(), SessionA())),
              Format(SectionHits({{11, 110}, {11, 111}, {12, 120}})));
}

// Every join type of a section search after a collection search whose hits are collections user
// 5 may see directly (10, 12), through group 7 (11), with no live section (13) and not at all
// (14); the grant of 10 is withdrawn between the two searches. Where the join expands the
// collection hits to sections, it keeps only those user 5 may see now (11/110, 11/111, 12/120),
// as the section search itself finds only such sections (here 11/110, 11/111 of "Beta xy").
TEST_P(SectionSearchAccessTest, JoinsAfterACollectionSearchKeepToTheGrantsOfNow) {
    const auto collectionSearch = EmptySearch("CollectionSearchEngine");
    const auto named = AddSection(*collectionSearch, EngineDataset::kCriteriaSectionType);
    SetName(*named, EngineDataset::kFirstField, QStringLiteral("contains"), QStringLiteral("x"));
    SetJoinType(*named, kJoinTypeReplace);
    const auto gamma = AddSection(*collectionSearch, EngineDataset::kCriteriaSectionType);
    SetName(*gamma, EngineDataset::kFirstField, QStringLiteral("is"), QStringLiteral("Gamma y"));
    const auto sectionSearch = EmptySearch("SectionSearchEngine");
    const auto beta = AddSection(*sectionSearch, EngineDataset::kCriteriaSectionType);
    SetName(*beta, EngineDataset::kFirstField, QStringLiteral("is"), QStringLiteral("Beta xy"));

    const HitRows found = SectionHits({{11, 110}, {11, 111}});
    const struct {
        int32_t joinType;
        HitRows expected;
    } cases[] = {
        {kJoinTypeReplace, found},
        {kJoinTypeRefineByCollection, found},
        {kJoinTypeRefineBySection, found},
        {kJoinTypeExcludeByCollection, HitRows{}},
        {kJoinTypeExcludeBySection, HitRows{}},
        {kJoinTypeAdd, SectionHits({{11, 110}, {11, 111}, {12, 120}})},
        {kJoinTypeRemove, SectionHits({{12, 120}})},
    };
    const QString withdraw =
        QStringLiteral("DELETE FROM eln_grants WHERE collection_key = 10 AND grantee_key = 5");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "join type " << c.joinType);
        Db().Execute(withdraw);
        Db().Execute(
            QStringLiteral("INSERT INTO eln_grants(collection_key, grantee_key) "
                           "VALUES (10, 5)"));
        Search(*collectionSearch);
        ASSERT_EQ(ReadHits(Db(), SessionA()), CollectionHits({10, 11, 12, 13, 14}));
        Db().Execute(withdraw);
        SetJoinType(*FirstSection(*sectionSearch), c.joinType);
        Search(*sectionSearch);
        EXPECT_EQ(Format(ReadHits(Db(), SessionA())), Format(c.expected));
    }
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SectionSearchAccessTest);

}  // namespace
}  // namespace qvsearch::test
