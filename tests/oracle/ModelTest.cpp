/*
 * Checks the oracle against answers worked out by hand. LIKE matching is tested on its own; the
 * rest runs over one small fixture notebook and covers date, state, owner, type, domain and
 * annotation criteria, how form sections and criteria combine, how a new hit list joins the
 * previous one, and what a search returns for one user. Each test gets its evaluator through the
 * fixture, so every criterion sees the same notebook and the same fixed current instant, and the
 * expected sets name the fixture's keys directly.
 */
#include <gtest/gtest.h>

#include "oracle/CriteriaEvaluator.h"
#include "oracle/HitListModel.h"
#include "oracle/LikePattern.h"
#include "oracle/Notebook.h"

namespace qvsearch::oracle {
namespace {

// Builds instants in UTC so the expectations do not depend on the zone of the machine running the
// tests.
QDateTime Utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

TEST(OracleLikePattern, FoldsCaseAndKeepsWildcards) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // '100%' matches '1000' because '%' may stand for the last '0'. In C source 'c:\\data%' holds
    // one backslash and matches, while 'c:\\\\data%' holds two and does not. '__' fails on a
    // single code point outside the BMP, folding does not turn 'ß' into 'ss', and '%a' fails on
    // 'ab' because the pattern must reach the end of the subject.
    const Case cases[] = {
        {"%äpf%", "Äpfel", true},
        {"äpfel", "ÄPFEL", true},
        {"a_b", "aXb", true},
        {"a_b", "ab", false},
        {"a_b", "a_b", true},
        {"100%", "100% pure", true},
        {"100%", "1000", true},
        {"%_off", "50%_off", true},
        {"c:\\data%", "C:\\data\\x", true},
        {"c:\\\\data%", "C:\\data\\x", false},
        {"_", "Ω", true},
        {"_", "\xF0\x9D\x84\x9E", true},  // one code point outside the BMP
        {"__", "\xF0\x9D\x84\x9E", false},
        {"", "", true},
        {"", "a", false},
        {"%", "", true},
        {"%%", "anything", true},
        {"o'b%", "O'Brien Assay", true},
        {"say \"hi\"", "say \"HI\"", true},
        {"%crème%", "CRÈME BRÛLÉE", true},
        {"straße", "STRASSE", false},
        {"%a", "ab", false},
    };
    for (const Case& c : cases) {
        // The trace names the failing pair, since every case shares one assertion.
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(LikePattern(QString::fromUtf8(c.pattern)).Matches(QString::fromUtf8(c.text)),
                  c.matches);
    }
}

// A tiny notebook: one type with states Open (1) and Closed (2), a person type, two people.
class OracleModelTest : public testing::Test {
protected:
    // Collections are {key, typeKey, name, ownerKey}. Keys 1 and 2 equal their own type key, so
    // they are the type rows Experiment and Person, and ownerTypeKey 2 makes 10 and 11 the people.
    // Versions are {key, collection, instant, user, transition, annotation, required}.
    void SetUp() override {
        nb.ownerTypeKey = 2;
        nb.collections[1] = {1, 1, QStringLiteral("Experiment"), 10};
        nb.collections[2] = {2, 2, QStringLiteral("Person"), 10};
        nb.collections[10] = {10, 2, QStringLiteral("Müller"), 10};
        nb.collections[11] = {11, 2, QStringLiteral("Smith"), 10};  // owned by Müller
        nb.collections[20] = {20, 1, QStringLiteral("Alpha"), 10};
        nb.collections[21] = {21, 1, QStringLiteral("Beta"), 11};
        nb.collections[22] = {22, 1, QStringLiteral("Gamma"), 11};
        nb.states[100] = {100, 1, QStringLiteral("Open"), 1};
        nb.states[101] = {101, 1, QStringLiteral("Closed"), 2};
        nb.transitionTypes[200] = {200, 1, QStringLiteral("close"), 100, 101};
        nb.transitionTypes[201] = {201, 1, QStringLiteral("reopen"), 101, 100};
        // Alpha: created 2024-03-30 22:30 UTC, closed 2024-03-31 21:59:59 UTC, edited later.
        nb.versions[300] = {300,          20,   Utc(2024, 3, 30, 22, 30), 1, std::nullopt,
                            std::nullopt, false};
        nb.versions[301] = {301, 20, Utc(2024, 3, 31, 21, 59, 59), 1, 200, std::nullopt, false};
        // A present but empty annotation, so this required version of Alpha counts as annotated.
        nb.versions[302] = {302, 20, Utc(2024, 4, 2, 8, 0), 1, std::nullopt, QString(), true};
        // Beta: created 2024-03-31 22:00 UTC, no transition; an unannotated version.
        nb.versions[310] = {310, 21, Utc(2024, 3, 31, 22, 0), 1, std::nullopt, std::nullopt, false};
        // The only required version with no annotation, which is why Unannotated yields Beta
        // alone.
        nb.versions[311] = {311, 21, Utc(2024, 4, 1, 9, 0), 1, std::nullopt, std::nullopt, true};
        // Gamma: no versions at all.
        nb.sections[400] = {400, 20, 300, std::nullopt};
        nb.sections[401] = {401, 20, 300, 302};  // deleted
        nb.sections[402] = {402, 21, 310, std::nullopt};
        // Gamma has no versions, so its section's created version is 0.
        nb.sections[403] = {403, 22, 0, std::nullopt};
        nb.users[50] = {50, QStringLiteral("u"), QStringLiteral("U")};
        nb.groups[60] = QStringLiteral("g");
        nb.groupMembers.insert({60, 50});
        // User 50 sees Alpha by a direct grant and Beta through group 60, while Gamma has no grant
        // at all.
        nb.grants.insert({20, 50});
        nb.grants.insert({21, 60});
    }

    // A fresh evaluator over the fixture with a fixed current instant, so undated criteria give
    // the same answer on every run.
    CriteriaEvaluator Evaluator() const { return CriteriaEvaluator(nb, Utc(2025, 1, 1, 12, 0), 0); }

    Notebook nb;
};

TEST_F(OracleModelTest, DateCriteriaCoverTheLocalDayInUtc) {
    // Berlin summer time (bias -120): the local day 2024-03-31 is [03-30 22:00, 03-31 22:00).
    struct Case {
        bool creation;
        DateComparison comparison;
        int day;
        int bias;
        std::set<int32_t> expected;
    };
    // The bias is minutes added to local time to get UTC. At -60, day 31 is [30th 23:00, 31st
    // 23:00), which drops Alpha (22:30) and takes Beta (22:00). Days are half-open, so Beta at
    // exactly 22:00 falls outside day 31 at -120. kIsAfter counts from the start of the given day
    // and kIsBefore up to it. At bias 300 the day starts at 05:00 on the 31st, before both latest
    // plain edits.
    const Case cases[] = {
        {true, DateComparison::kIs, 31, -120, {20}},
        {true, DateComparison::kIs, 31, -60, {21}},  // [03-30 23:00, 03-31 23:00)
        {true, DateComparison::kIs, 30, -60, {20}},
        {true, DateComparison::kIs, 30, 0, {20}},
        {true, DateComparison::kIs, 31, 0, {21}},
        {true, DateComparison::kIsBefore, 31, -120, {}},
        {true, DateComparison::kIsBefore, 31, 0, {20}},
        {true, DateComparison::kIsAfter, 30, -120, {20, 21}},  // from 03-30 22:00
        {true, DateComparison::kIsAfter, 30, 0, {21}},         // from 03-31 00:00
        {true, DateComparison::kIsAfter, 31, -60, {}},         // from 03-31 23:00
        {false, DateComparison::kIs, 2, 0, {}},                // March 2nd: nothing
        {false, DateComparison::kIsAfter, 31, 300, {20, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.creation << " " << ComparisonWord(c.comparison).toStdString() << " day "
                     << c.day << " bias " << c.bias);
        DateCriterion criterion{true, c.comparison,
                                LocalDate{Utc(2024, 3, c.day, 23, 59, 59), c.bias}};
        // Gamma has no versions and appears in no expected set.
        const std::set<int32_t> found = c.creation ? Evaluator().ByCreationDate(criterion)
                                                   : Evaluator().ByModificationDate(criterion);
        EXPECT_EQ(found, c.expected);
    }
    // The modification date is the latest version that is not a transition: Alpha 04-02.
    DateCriterion april{true, DateComparison::kIs, LocalDate{Utc(2024, 4, 2, 0, 0), 0}};
    EXPECT_EQ(Evaluator().ByModificationDate(april), (std::set<int32_t>{20}));
}

TEST_F(OracleModelTest, StateAsOfTheEndOfTheLocalDay) {
    struct Case {
        const char* state;
        int day;
        int bias;
        std::set<int32_t> expected;
    };
    // The state is read at the end of the local day, and the tests expect Beta, which never
    // transitions, to be Open, the state at position 1. '%' takes every collection that exists by
    // then, and 'c_osed' shows '_' working in state names.
    const Case cases[] = {
        // Day 03-30 at UTC ends 03-31 00:00: Alpha exists, not yet closed; Beta not created.
        {"open", 30, 0, {20}},
        {"closed", 30, 0, {}},
        // Day 03-31 at -120 ends 03-31 22:00: Alpha closed 21:59:59; Beta created at 22:00 is not
        // yet there.
        {"closed", 31, -120, {20}},
        {"open", 31, -120, {}},
        // Day 03-31 at -60 ends 23:00: Beta exists and is open.
        {"open", 31, -60, {21}},
        // Day 03-31 at -150 ends 21:30: the transition at 21:59:59 has not happened.
        {"open", 31, -150, {20}},
        {"%", 31, 0, {20, 21}},
        {"c_osed", 31, 0, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " day " << c.day << " bias " << c.bias);
        StateCriterion criterion{true, TextComparison::kIs, QString::fromUtf8(c.state),
                                 LocalDate{Utc(2024, 3, c.day, 12, 0), c.bias}};
        EXPECT_EQ(Evaluator().ByState(criterion), c.expected);
    }
    // Without a date: as of the end of the current local day.
    StateCriterion now{true, TextComparison::kStartsWith, QStringLiteral("CL"), std::nullopt};
    EXPECT_EQ(Evaluator().ByState(now), (std::set<int32_t>{20}));
}

TEST_F(OracleModelTest, OwnerTypeUnannotatedAndDomain) {
    // Müller owns himself and Smith; Smith's owner key is Müller's, so "Smith" names Müller's
    // collections as stored.
    EXPECT_EQ(Evaluator().ByOwner({true, TextComparison::kIs, QStringLiteral("MÜLLER")}),
              (std::set<int32_t>{1, 2, 10, 11, 20}));
    EXPECT_EQ(Evaluator().ByOwner({true, TextComparison::kIs, QStringLiteral("smith")}),
              (std::set<int32_t>{1, 2, 10, 11, 20}));
    // A name that belongs to no person collection yields the empty set.
    EXPECT_EQ(Evaluator().ByOwner({true, TextComparison::kIs, QStringLiteral("Beta")}),
              (std::set<int32_t>{}));
    // Type criteria leave the type rows out: row 1 is not in this result, and row 2 is not in the
    // next.
    EXPECT_EQ(Evaluator().ByType({true, TextComparison::kStartsWith, QStringLiteral("exp")}),
              (std::set<int32_t>{20, 21, 22}));
    EXPECT_EQ(Evaluator().ByType({true, TextComparison::kIs, QStringLiteral("person")}),
              (std::set<int32_t>{10, 11}));
    EXPECT_EQ(Evaluator().Unannotated(), (std::set<int32_t>{21}));  // '' is an annotation
    // The domain {2} yields the collections of type 2, the two people.
    EXPECT_EQ(Evaluator().ByDomain({2}), (std::set<int32_t>{10, 11}));
}

TEST_F(OracleModelTest, SectionsUnionCriteriaIntersect) {
    FormSection alphaOrBeta;
    // Alpha, Beta and Gamma all contain 'a', but only Alpha is owned by Müller, so criteria inside
    // one section intersect.
    alphaOrBeta.collection[0].name = {true, TextComparison::kContains, QStringLiteral("a")};
    alphaOrBeta.collection[1].owner = {true, TextComparison::kIs, QStringLiteral("müller")};
    FormSection gamma;
    gamma.type = {true, TextComparison::kIs, QStringLiteral("experiment")};
    gamma.collection[0].name = {true, TextComparison::kEndsWith, QStringLiteral("MMA")};
    FormSection nothing;
    // The only criterion here has its leading flag false. The expectations show that this section
    // adds nothing to the union.
    nothing.state = {false, TextComparison::kIs, QStringLiteral("open"), std::nullopt};

    const auto result = Evaluator().Evaluate({alphaOrBeta, gamma, nothing}, FormLayout{});
    ASSERT_FALSE(result.error);
    // Names with an "a" (Alpha, Beta, Gamma) owned by Müller (1, 2, 10, 11, 20), or
    // experiments ending in "mma".
    EXPECT_EQ(result.collections, (std::set<int32_t>{20, 22}));

    // Searched alone, that section makes Evaluate report an error instead of a result.
    EXPECT_TRUE(Evaluator().Evaluate({nothing}, FormLayout{}).error);
    FormLayout emptyDomain;
    emptyDomain.domain = std::vector<int32_t>{};
    // An explicitly empty domain is an error even beside a usable section, unlike the unset domain
    // of FormLayout{}.
    EXPECT_TRUE(Evaluator().Evaluate({alphaOrBeta}, emptyDomain).error);
    FormLayout unannotated;
    unannotated.unannotated = true;
    // The unannotated flag acts as a criterion by itself: with it, the otherwise empty form
    // succeeds and returns Beta.
    const auto always = Evaluator().Evaluate({nothing}, unannotated);
    ASSERT_FALSE(always.error);
    EXPECT_EQ(always.collections, (std::set<int32_t>{21}));
}

// Join types 0 to 6 are replace, refine by collection, refine by section, exclude by collection,
// exclude by section, add and remove. A section search after collection hits expands them to the
// live sections the user may see, and a collection search after section hits collapses them to
// their collections.
TEST_F(OracleModelTest, JoinTypesAtBothLevels) {
    const auto c = [](int32_t key) { return Hit{key, std::nullopt}; };
    const auto s = [](int32_t key, int32_t section) { return Hit{key, section}; };
    struct Case {
        const char* name;
        HitList previous;
        HitList found;
        bool sectionSearch;
        int32_t joinType;
        HitList expected;
    };
    const Case cases[] = {
        {"replace", {s(20, 400)}, {c(21)}, false, 0, {c(21)}},
        // Section search after a collection search.
        {"refine by collection, sections",
         {c(20)},
         {s(20, 400), s(21, 402)},
         true,
         1,
         {s(20, 400)}},
        {"refine by section expands",
         {c(20), c(22)},
         {s(20, 400), s(21, 402)},
         true,
         2,
         {s(20, 400)}},
        {"exclude by collection, sections",
         {c(20)},
         {s(20, 400), s(21, 402)},
         true,
         3,
         {s(21, 402)}},
        {"exclude by section expands", {c(21)}, {s(20, 400), s(21, 402)}, true, 4, {s(20, 400)}},
        // User 50 may see 20 directly and 21 through group 60, not 22.
        {"add expands to what the user may see",
         {c(20), c(22)},
         {s(21, 402)},
         true,
         5,
         {s(20, 400), s(21, 402)}},
        {"remove expands to what the user may see",
         {c(20), c(21), c(22)},
         {s(20, 400)},
         true,
         6,
         {s(21, 402)}},
        // Section search after a section search.
        {"refine by collection keeps other sections",
         {s(20, 401)},
         {s(20, 400)},
         true,
         1,
         {s(20, 400)}},
        {"refine by section",
         {s(20, 400), s(22, 403)},
         {s(20, 400), s(21, 402)},
         true,
         2,
         {s(20, 400)}},
        {"add without duplicates",
         {s(20, 400)},
         {s(20, 400), s(21, 402)},
         true,
         5,
         {s(20, 400), s(21, 402)}},
        // Collection search after a section search.
        {"refine by collection", {s(20, 400), s(21, 402)}, {c(20), c(22)}, false, 1, {c(20)}},
        {"refine by section collapses",
         {s(20, 400), s(21, 402)},
         {c(20), c(22)},
         false,
         2,
         {c(20)}},
        {"exclude by collection", {s(20, 400)}, {c(20), c(22)}, false, 3, {c(22)}},
        {"exclude by section collapses", {s(20, 400)}, {c(20), c(22)}, false, 4, {c(22)}},
        {"add collapses", {s(20, 400), s(20, 401)}, {c(21)}, false, 5, {c(20), c(21)}},
        {"remove collapses", {s(20, 400), s(21, 402)}, {c(21)}, false, 6, {c(20)}},
        {"remove everything", {c(20)}, {c(20)}, false, 6, {}},
    };
    // Remove expands 20, 21 and 22 to sections 400 and 402 (401 is deleted and Gamma is hidden),
    // and removing 400 leaves 402. Expected lists pass through Sorted, so Join must return hits in
    // that order.
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        EXPECT_EQ(HitListModel::Join(nb, 50, cs.previous, cs.found, cs.sectionSearch, cs.joinType),
                  HitListModel::Sorted(cs.expected));
    }
}

TEST_F(OracleModelTest, SectionSearchAppliesAccessAndLiveSections) {
    SearchStep step;
    step.sectionSearch = true;
    FormSection all;
    all.type = {true, TextComparison::kIs, QStringLiteral("Experiment")};
    step.sections = {all};
    // User 50 sees Alpha directly and Beta through group 60, not Gamma; section 401 is deleted.
    const auto outcome = HitListModel::Search(nb, Evaluator(), 50, {}, step, FormLayout{});
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.hits, (HitList{{20, 400}, {21, 402}}));
    step.sectionSearch = false;
    const auto collections = HitListModel::Search(nb, Evaluator(), 50, {}, step, FormLayout{});
    EXPECT_EQ(collections.hits,
              (HitList{{20, std::nullopt}, {21, std::nullopt}, {22, std::nullopt}}));
    // A failing search leaves the hits alone.
    step.sections = {FormSection{}};
    // The section with no criteria is what makes this search fail.
    const auto failed = HitListModel::Search(nb, Evaluator(), 50, {{20, 400}}, step, FormLayout{});
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(failed.hits, (HitList{{20, 400}}));
}

}  // namespace
}  // namespace qvsearch::oracle
