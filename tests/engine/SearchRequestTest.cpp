/*
 * Tests how the collection search engine handles a search request, using the host engine fixture.
 * It checks which section's join type cell decides how new hits combine with session A's previous
 * hits, the error raised for a form without sections, and what reaches the results control. Two
 * results-control doubles stand in for the host's: one records every list passed to ShowResults,
 * the other hands back an object that lacks ShowResults. Each test writes previous hits, runs the
 * search and reads the session's hit rows back.
 */
#include <gtest/gtest.h>

#include "ClauseCells.h"
#include "support/HostEngineTest.h"
#include "engine/CollectionSearchEngine.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::test {
namespace {

// The results-control operations the engine does not call.
class ResultsCtlBase : public IQVResultsCtl {
public:
    void Initialize(std::shared_ptr<IQVUnknown>, std::shared_ptr<IQVObjectDisplay>,
                    std::shared_ptr<IQVFramework>, std::shared_ptr<IQVSearch>) override {}
    bool CanSave() override { return true; }
    void SetMode(int32_t) override {}
    std::shared_ptr<IQVFieldCtlSite> FieldCtlContainer() override { return nullptr; }
};

// A results control that records what it was shown (the component's own results control lists
// the hit list and is tested with the window's controls).
class RecordingResultsCtl : public ResultsCtlBase,
                            public IQVShowResults,
                            public std::enable_shared_from_this<RecordingResultsCtl> {
public:
    QString TypeName() const override { return QStringLiteral("RecordingResultsCtl"); }
    // Returns this same control, so the engine finds IQVShowResults on it. shared_from_this
    // requires that the control already be owned by a shared_ptr, which make_shared in the tests
    // provides.
    std::shared_ptr<IQVUnknown> Object() override { return shared_from_this(); }
    // Every call appends, so shown.size() counts the calls; the first test expects exactly one.
    void ShowResults(const XmlNodeList& results) override { shown.push_back(results); }

    std::vector<XmlNodeList> shown;
};

// A results control whose object does not show results.
class ForeignResultsCtl : public ResultsCtlBase {
public:
    QString TypeName() const override { return QStringLiteral("ForeignResultsCtl"); }
    // Returns a new PlainCell on each call rather than the control itself.
    std::shared_ptr<IQVUnknown> Object() override { return std::make_shared<PlainCell>(); }
};

class SearchRequestTest : public HostEngineTest {};

// Exclude by collection removes the previous hits 10, 12 and 14 from what the standard search
// finds, leaving 11 and 13 in session A.
TEST_P(SearchRequestTest, TheJoinTypeCellOfTheFirstSectionDecidesTheJoin) {
    const auto search = StandardSearch("CollectionSearchEngine");
    SetJoinType(*FirstSection(*search), kJoinTypeExcludeByCollection);
    WriteHits(Db(), SessionA(), CollectionHits({10, 12, 14}));
    const auto control = std::make_shared<RecordingResultsCtl>();
    search->Engine()->Search(control);

    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({11, 13}));
    ASSERT_EQ(control->shown.size(), 1u);
    // LastResults is reached through the concrete engine type. The ASSERT stops the test before
    // the pointer is used if the engine has another type.
    const auto engine = std::dynamic_pointer_cast<CollectionSearchEngine>(search->Engine());
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(control->shown[0].document, nullptr);
    EXPECT_EQ(control->shown[0].document, engine->LastResults().document);
    // The engine answers a search with an empty "search" element.
    EXPECT_TRUE(control->shown[0].nodes.empty());
    EXPECT_TRUE(control->shown[0].document->select_node("result/search"));
}

TEST_P(SearchRequestTest, TheJoinTypeFieldNeedNotBeTheFirstColumn) {
    const auto search = EmptySearch("CollectionSearchEngine");
    const auto section = AddSection(*search, EngineDataset::kLateJoinSectionType);
    SetName(*section, EngineDataset::kLateOnlyField, QStringLiteral("contains"),
            QStringLiteral("x"));
    // The join type cell is named explicitly because the late-join section does not hold it in its
    // first column. Remove takes the found 10 out of {10, 12}, leaving {12}.
    SetJoinType(*section, kJoinTypeRemove, EngineDataset::kLateJoinField);
    WriteHits(Db(), SessionA(), CollectionHits({10, 12}));
    Search(*search);
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({12}));
}

// Only the first section's join type counts: a form whose first section has no join type
// field replaces the previous hits.
TEST_P(SearchRequestTest, AFirstSectionWithoutAJoinTypeFieldReplaces) {
    const auto search = EmptySearch("CollectionSearchEngine");
    const auto first = AddSection(*search, EngineDataset::kPlainCriteriaSectionType);
    SetName(*first, EngineDataset::kOnlyField, QStringLiteral("contains"), QStringLiteral("x"));
    const auto second = AddSection(*search, EngineDataset::kCriteriaSectionType);
    SetJoinType(*second, kJoinTypeAdd);
    WriteHits(Db(), SessionA(), CollectionHits({12}));
    Search(*search);
    // The previous hit 12 is gone, and the second section's add is ignored.
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({10, 11, 13, 14}));
}

TEST_P(SearchRequestTest, AFormWithoutSectionsHasNoContent) {
    const auto search = EmptySearch("CollectionSearchEngine");
    WriteHits(Db(), SessionA(), CollectionHits({12}));
    const Error error = SearchError(*search);
    EXPECT_EQ(error.Number(), 9);
    EXPECT_EQ(error.Description(), QStringLiteral("the specified query has no content"));
    EXPECT_EQ(error.Source(),
              QStringLiteral("CollectionSearchEngine::XMLSearch/AppendQueryResults()/"));
    // The hits are unchanged, so the error is raised before the previous hits are touched.
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({12}));
}

TEST_P(SearchRequestTest, AResultsControlWithoutShowResultsIsAnError) {
    const auto search = StandardSearch("CollectionSearchEngine");
    // The search runs first, and the error comes only when the results are handed to a control
    // that cannot show them. This is why the hits below are already the replaced list.
    test::ExpectError(
        [&] { search->Engine()->Search(std::make_shared<ForeignResultsCtl>()); },
        {.number = Error::kObjectError,
         .description = QStringLiteral("the results control does not support ShowResults")});
    // The search itself ran.
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({11, 12, 13, 14}));
}

// The TEST_P cases run only for the parameters this instantiation supplies.
QVSEARCH_INSTANTIATE_DATABASE_TEST(SearchRequestTest);

}  // namespace
}  // namespace qvsearch::test
