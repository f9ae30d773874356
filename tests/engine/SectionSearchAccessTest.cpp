#include <gtest/gtest.h>

#include "HostEngineTest.h"
#include "host/db/Database.h"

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

QVSEARCH_INSTANTIATE_DATABASE_TEST(SectionSearchAccessTest);

}  // namespace
}  // namespace qvsearch::test
