#include <gtest/gtest.h>

#include "ClauseCells.h"
#include "EngineTest.h"
#include "engine/CollectionSearchEngine.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::test {
namespace {

// A results control that records what it was shown.
class RecordingResultsCtl : public IQVResultsCtl,
                            public std::enable_shared_from_this<RecordingResultsCtl> {
public:
    QString TypeName() const override { return QStringLiteral("RecordingResultsCtl"); }
    std::shared_ptr<IQVUnknown> Object() override { return shared_from_this(); }
    void ShowResults(const XmlNodeList& results) override { shown.push_back(results); }

    std::vector<XmlNodeList> shown;
};

// A results control whose object is not one.
class ForeignResultsCtl : public IQVResultsCtl {
public:
    QString TypeName() const override { return QStringLiteral("ForeignResultsCtl"); }
    std::shared_ptr<IQVUnknown> Object() override { return std::make_shared<PlainCell>(); }
    void ShowResults(const XmlNodeList&) override {}
};

class SearchRequestTest : public EngineTest {
protected:
    QString Request(const char* joinAttribute) const {
        return QStringLiteral("<search") + QString::fromLatin1(joinAttribute) +
               QStringLiteral("><object><search key=\"40\"><tag/></search></object></search>");
    }
};

TEST_P(SearchRequestTest, TheJoinTypeCellOfTheFirstSectionGoesIntoTheRequest) {
    BuildStandardForm(kJoinTypeExcludeByCollection);
    const auto engine = NewCollectionEngine();
    WriteHits(Db(), SessionA(), CollectionHits({10, 12, 14}));
    const auto control = std::make_shared<RecordingResultsCtl>();
    engine->Search(control);

    EXPECT_EQ(framework->commands, QStringList{Request(" joinType=\"3\"")});
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({11, 13}));
    ASSERT_EQ(control->shown.size(), 1u);
    EXPECT_NE(control->shown[0].document, nullptr);
    EXPECT_EQ(control->shown[0].document, engine->LastResults().document);
    EXPECT_TRUE(control->shown[0].nodes.empty());
}

TEST_P(SearchRequestTest, TheJoinTypeFieldNeedNotBeTheFirstColumn) {
    const std::shared_ptr<TestSection> section = search->AddSection(framework);
    section->AddField(QStringLiteral("Plain"), nullptr, std::make_shared<PlainCell>());
    section->AddField(QStringLiteral("A"), nullptr,
                      std::make_shared<FixedCollectionCell>(ClauseA()));
    AddJoinTypeField(*section, kJoinTypeRemove);
    const auto engine = NewCollectionEngine();
    WriteHits(Db(), SessionA(), CollectionHits({10, 12}));
    engine->Search(nullptr);
    EXPECT_EQ(framework->commands, QStringList{Request(" joinType=\"6\"")});
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({12}));
}

// Without a join type field in the first section the request has no join type and replaces.
TEST_P(SearchRequestTest, AFormWithoutAJoinTypeFieldReplaces) {
    BuildStandardForm();
    AddJoinTypeField(*std::dynamic_pointer_cast<TestSection>(search->Section(2)), kJoinTypeAdd);
    const auto engine = NewCollectionEngine();
    WriteHits(Db(), SessionA(), CollectionHits({10}));
    engine->Search(nullptr);
    EXPECT_EQ(framework->commands, QStringList{Request("")});
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({11, 12, 13, 14}));
}

TEST_P(SearchRequestTest, AFormWithoutSectionsHasNoContent) {
    const auto engine = NewCollectionEngine();
    try {
        engine->Search(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), 9);
        EXPECT_EQ(error.Source(),
                  QStringLiteral("CollectionSearchEngine::XMLSearch/AppendQueryResults()/"));
    }
    EXPECT_EQ(framework->commands, QStringList{Request("")});
}

TEST_P(SearchRequestTest, AResultsControlWithoutShowResultsIsAnError) {
    BuildStandardForm();
    const auto engine = NewCollectionEngine();
    try {
        engine->Search(std::make_shared<ForeignResultsCtl>());
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), Error::kObjectError);
        EXPECT_EQ(error.Description(),
                  QStringLiteral("the results control does not support ShowResults"));
    }
    // The search itself ran.
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({11, 12, 13, 14}));
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SearchRequestTest);

}  // namespace
}  // namespace qvsearch::test
