/*
 * Checks one-line queries end to end against the model. Each query is compiled and run in the
 * user's search, and its hits are compared with what set operations on the parsed syntax tree say
 * it means. The expected list joins the model's finds with the previous step's product hits, using
 * the step's join type. SetUp fills a demo notebook and opens one session; each test step depends
 * on the hits left by the step before it.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <algorithm>
#include <memory>
#include <set>

#include "host/db/Database.h"
#include "host/demo/DemoNotebookGenerator.h"
#include "host/model/FormHold.h"
#include "host/model/Framework.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormBuilder.h"
#include "host/model/query/OneLineQuery.h"
#include "host/model/query/QueryParser.h"
#include "host/model/query/QuerySearch.h"
#include "oracle/CriteriaEvaluator.h"
#include "oracle/HitListModel.h"
#include "oracle/NotebookReader.h"
#include "oracle/ProductDriver.h"
#include "qvsearch/CriteriaWords.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/DatabaseTest.h"

namespace qvsearch::oracle {
namespace {

using Keys = std::set<int32_t>;
using host::QueryNode;
using host::QueryTerm;

// A fixed day goes to both the compiler and the parser, so relative dates resolve the same way in
// the product and in the meaning.
const QDate kToday(2025, 1, 15);

Keys Intersect(const Keys& a, const Keys& b) {
    Keys result;
    // std::set is sorted, which set_intersection requires.
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                          std::inserter(result, result.end()));
    return result;
}

TextComparison ComparisonOf(const QString& word) {
    if (word == kComparisonContains) return TextComparison::kContains;
    if (word == kComparisonStartsWith) return TextComparison::kStartsWith;
    if (word == kComparisonEndsWith) return TextComparison::kEndsWith;
    // Any word other than the three above is read as "is".
    return TextComparison::kIs;
}

// What a query means, read straight from its syntax tree with sets: AND intersects, OR unites,
// NOT takes the rest of the collections the form may find (its domain). Nothing here knows how
// the query becomes sections.
class QueryMeaning {
public:
    QueryMeaning(const CriteriaEvaluator& evaluator, Keys domain, QTimeZone zone)
        : mEvaluator(evaluator), mDomain(std::move(domain)), mZone(std::move(zone)) {}

    Keys Of(const QueryNode& node) const {
        switch (node.kind) {
            case QueryNode::Kind::kTerm:
                // A term can only find collections in the form's domain. NOT takes the domain
                // minus its single operand's keys. AND starts from its first operand and narrows,
                // while OR unites all operands.
                return Intersect(Term(node.term), mDomain);
            case QueryNode::Kind::kNot: {
                Keys rest;
                const Keys negated = Of(node.operands.front());
                std::set_difference(mDomain.begin(), mDomain.end(), negated.begin(), negated.end(),
                                    std::inserter(rest, rest.end()));
                return rest;
            }
            case QueryNode::Kind::kAnd: {
                Keys all = Of(node.operands.front());
                for (size_t i = 1; i < node.operands.size(); ++i) {
                    all = Intersect(all, Of(node.operands[i]));
                }
                return all;
            }
            case QueryNode::Kind::kOr: {
                Keys any;
                for (const QueryNode& operand : node.operands) {
                    const Keys found = Of(operand);
                    any.insert(found.begin(), found.end());
                }
                return any;
            }
        }
        return {};
    }

private:
    LocalDate Day(const QDate& day) const {
        // The day's midnight, with the zone's bias on that day. This is how a date target with its
        // bias appears in the criteria.
        return LocalDate{QDateTime(day, QTime(0, 0), Qt::UTC),
                         host::SectionCriteria::BiasOn(day, mZone)};
    }

    Keys Dates(const QueryTerm& term) const {
        const bool created = term.field == QueryTerm::Field::kCreated;
        const auto by = [&](DateComparison comparison, const QDate& day) {
            const DateCriterion criterion{true, comparison, Day(day)};
            return created ? mEvaluator.ByCreationDate(criterion)
                           : mEvaluator.ByModificationDate(criterion);
        };
        // A date term is an inclusive range made of strict comparisons. For example, from
        // 2022-01-01 becomes "is after 2021-12-31" and to 2022-01-31 becomes "is before
        // 2022-02-01". A missing bound leaves that side open, and a term with neither bound keeps
        // the whole domain.
        Keys found = mDomain;
        if (term.from)
            found = Intersect(found, by(DateComparison::kIsAfter, term.from->addDays(-1)));
        if (term.to) found = Intersect(found, by(DateComparison::kIsBefore, term.to->addDays(1)));
        return found;
    }

    Keys Term(const QueryTerm& term) const {
        const TextCriterion text{true, ComparisonOf(term.comparison), term.target};
        switch (term.field) {
            case QueryTerm::Field::kName:
                return mEvaluator.ByName(text);
            case QueryTerm::Field::kOwner:
                return mEvaluator.ByOwner(text);
            case QueryTerm::Field::kType:
                return mEvaluator.ByType(TypeCriterion{true, text.comparison, text.target});
            case QueryTerm::Field::kState:
                return mEvaluator.ByState(
                    StateCriterion{true, text.comparison, text.target, Day(term.asOf)});
            case QueryTerm::Field::kCreated:
            case QueryTerm::Field::kModified:
                return Dates(term);
            case QueryTerm::Field::kUnannotated:
                return mEvaluator.Unannotated();
        }
        return {};
    }

    const CriteriaEvaluator& mEvaluator;
    const Keys mDomain;
    const QTimeZone mZone;
};

// The defaults are a collection search and join type 0.
struct QueryStep {
    const char* query;
    bool sections = false;
    int32_t joinType = 0;
};

class QueryOracleTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // SetUp stops when the base fixture's SetUp failed fatally, so no notebook is filled into
        // a missing database.
        if (HasFatalFailure()) return;
        // A demo notebook with a fixed seed, so the queries below find the same collections on
        // every run.
        host::DemoNotebookGenerator::Fill(Db(), 150, 20190107);
        mNotebook = host::Notebook::Open(Settings(), host::Notebook::Options());
    }

    // Runs the query in the user's own search as the command line does; the session's hits.
    HitList Run(const host::OneLineQuery& query, const QueryStep& step) {
        // The hold is kept for the whole of Run, from preparing the search to reading its hits.
        const host::FormHold hold(mNotebook->GetFramework());
        const std::shared_ptr<host::HostSearch> search =
            host::QuerySearch(*mNotebook).Prepare(query, step.sections);
        host::SearchFormBuilder(*mNotebook)
            .SetJoinType(*search, static_cast<JoinTypeEnum>(step.joinType));
        search->Engine()->Search(nullptr);
        return HitListModel::Sorted(ProductDriver::ReadHits(
            mNotebook->HostDatabase(),
            QStringLiteral("SELECT collection_key, section_key FROM eln_hit_lists WHERE "
                           "session_key = %1")
                .arg(mNotebook->Session().Key())));
    }

    std::unique_ptr<host::Notebook> mNotebook;
};

// A sequence of queries, each run against the hits of the one before: the session's hits are
// what the model says the query means, combined by the join type as the model joins.
TEST_P(QueryOracleTest, HitsAreTheMeaningOfTheQuery) {
    // Some steps leave sections false and join type 0 at their defaults. The queries use
    // comparison operators, @ dates, parentheses, implicit AND and the unannotated term.
    const QueryStep steps[] = {
        {"buffer OR name^=EXP-2021 OR name:\"tampon phosphate\""},
        {"type:Experiment AND NOT created<2021-06-30", false, 1},
        {"state:Approved@2023-06-30 OR (type=Assay NOT modified>2022-01-01)"},
        {"NOT (created<2020-03-01 OR created>2020-03-01) OR NOT modified!=2024-05-05", false, 5},
        {"(owner:Chen OR owner~ü OR owner$=son) AND created>=2022-01-01", true},
        {"state^=In@2024-01-31 OR state:Draft", true, 2},
        {"NOT (modified<2023-01-01 AND created>2019-06-30) type$=say", false, 3},
        {"name:ö OR name:\"(DE3)\" OR state:Released", true, 4},
        {"NOT created<=2024-12-31", false, 6},
        {"is:unannotated"},
    };
    // The same zone goes to the compiler and to the meaning, so date biases agree.
    const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    const Notebook model = NotebookReader(mNotebook->HostDatabase())
                               .Read(mNotebook->GetFramework().OwnerCollectionTypeKey());
    const CriteriaEvaluator evaluator(model, QDateTime::currentDateTimeUtc(), 0);
    const QueryMeaning meaning(evaluator,
                               evaluator.ByDomain(NotebookReader(Db()).SearchFormDomain()), zone);
    const int32_t user = mNotebook->GetFramework().UserKey();

    // The previous list starts empty. Afterwards it holds the product's hits, not the model's, so
    // a mismatch in one step does not carry into the expectations of later steps.
    HitList previous;
    size_t nonEmpty = 0;
    for (const QueryStep& step : steps) {
        SCOPED_TRACE(step.query);
        const QString text = QString::fromUtf8(step.query);
        host::OneLineQuery::Options options;
        options.zone = zone;
        options.today = kToday;
        const host::OneLineQuery query = host::OneLineQuery::Compile(text, options);
        const HitList hits = Run(query, step);

        const Keys found = meaning.Of(host::QueryParser(text, kToday).Parse());
        // The model's finds become hits for the user, per section or per collection, and are then
        // joined with the previous hits as the step's join type says.
        const HitList expected = HitListModel::Join(
            model, user, previous, HitListModel::Found(model, user, found, step.sections),
            step.sections, step.joinType);
        EXPECT_EQ(hits, expected);
        if (!hits.empty()) ++nonEmpty;
        previous = hits;
    }
    // The queries find something, so that the comparison says something.
    EXPECT_GE(nonEmpty, 7U);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(QueryOracleTest);

}  // namespace
}  // namespace qvsearch::oracle
