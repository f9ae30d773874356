#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/CollectionSearchEngine.h"
#include "engine/SectionSearchEngine.h"

namespace qvsearch::test {
namespace {

// Every join type, at collection and section level, after previous hits of either level, on a
// form whose first section also holds a section-level cell of the host (no class of the
// component is one, so the form is the tests' own). The new hits are {11, 12, 13, 14}
// (collection search: section-level cells do not count) and 11/111, 12/120 (section search,
// only what user 5 may see). Previous collection hits {10, 12, 14} expand to the live sections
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

        {"section after collections: replace", true, false, 0, SectionHits({{11, 111}, {12, 120}})},
        {"section after collections: refine by collection", true, false, 1,
         SectionHits({{12, 120}})},
        {"section after collections: refine by section", true, false, 2, SectionHits({{12, 120}})},
        {"section after collections: exclude by collection", true, false, 3,
         SectionHits({{11, 111}})},
        {"section after collections: exclude by section", true, false, 4, SectionHits({{11, 111}})},
        {"section after collections: add", true, false, 5,
         SectionHits({{10, 100}, {10, 101}, {11, 111}, {12, 120}})},
        {"section after collections: remove", true, false, 6, SectionHits({{10, 100}, {10, 101}})},

        {"section after sections: replace", true, true, 0, SectionHits({{11, 111}, {12, 120}})},
        {"section after sections: refine by collection", true, true, 1,
         SectionHits({{11, 111}, {12, 120}})},
        {"section after sections: refine by section", true, true, 2, SectionHits({{12, 120}})},
        {"section after sections: exclude by collection", true, true, 3, HitRows{}},
        {"section after sections: exclude by section", true, true, 4, SectionHits({{11, 111}})},
        {"section after sections: add", true, true, 5,
         SectionHits({{10, 100}, {11, 110}, {11, 111}, {12, 120}})},
        {"section after sections: remove", true, true, 6, SectionHits({{10, 100}, {11, 110}})},
    };
}

class SectionCellJoinTest : public EngineTest {};

// Both kinds are held to the same hand-computed lists, so they agree with each other; add
// never writes a row twice (the lists are compared with duplicates kept).
TEST_P(SectionCellJoinTest, EveryJoinTypeAtBothLevelsGivesTheExpectedHits) {
    BuildStandardForm();
    const auto collectionEngine = NewCollectionEngine();
    const auto sectionEngine = NewSectionEngine();
    for (const JoinCase& c : JoinCases()) {
        SCOPED_TRACE(c.name);
        WriteHits(Db(), SessionA(), c.previousSections ? kPreviousSections : kPreviousCollections);
        WriteHits(Db(), SessionB(), kOtherSession);
        IQVObject& engine = c.sectionSearch ? static_cast<IQVObject&>(*sectionEngine)
                                            : static_cast<IQVObject&>(*collectionEngine);
        RunSearch(engine, c.joinType);
        EXPECT_EQ(Format(ReadHits(Db(), SessionA())), Format(c.expected));
        EXPECT_EQ(ReadHits(Db(), SessionB()), kOtherSession);
        EXPECT_EQ(ScratchRowCount(Db()), 0);
    }
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SectionCellJoinTest);

}  // namespace
}  // namespace qvsearch::test
