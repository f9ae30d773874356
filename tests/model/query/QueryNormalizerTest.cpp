/*
 * Tests the normalizer on parsed queries: NOT is pushed down to the terms, double NOTs cancel, and
 * ANDs over ORs are multiplied out into a disjunction of conjunctions. Date terms are checked as
 * intervals of days rather than as cell comparisons, so the results show how a negated date splits
 * into two open intervals before the compiler turns them into cells.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "host/model/query/OneLineQuery.h"
#include "host/model/query/QueryNormalizer.h"
#include "host/model/query/QueryParser.h"
#include "support/QtPrinters.h"

namespace qvsearch::host {
namespace {

// A term as the normalizer leaves it: a text comparison, or a date's interval of days with ".."
// for an open end.
QString Render(const QueryTerm& term) {
    const QString field = QueryTerm::FieldName(term.field);
    if (!term.IsDate()) return QStringLiteral("%1 %2 %3").arg(field, term.comparison, term.target);
    const auto day = [](const std::optional<QDate>& d) {
        return d ? d->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    // A closed one-day interval prints as the single day, so created=2024-03-05 reads "created
    // 2024-03-05". Otherwise a missing end prints as empty around "..", so NOT created<2024-01-01
    // reads "created 2024-01-01..".
    if (term.from && term.from == term.to) return field + QLatin1Char(' ') + day(term.from);
    return QStringLiteral("%1 %2..%3").arg(field, day(term.from), day(term.to));
}

// Conjunctions print in the normalizer's order, each joined by " AND ", with " | " between them.
QString Render(const QueryNormalizer::Disjunction& terms) {
    QStringList ors;
    for (const QueryNormalizer::Conjunction& conjunction : terms) {
        QStringList ands;
        for (const QueryTerm& term : conjunction) ands << Render(term);
        ors << ands.join(QStringLiteral(" AND "));
    }
    return ors.join(QStringLiteral(" | "));
}

struct NormalCase {
    const char* query;
    const char* normal;
};

class QueryNormalizerTest : public testing::TestWithParam<NormalCase> {};

TEST_P(QueryNormalizerTest, PushesNotDownAndMultipliesOut) {
    const NormalCase& c = GetParam();
    SCOPED_TRACE(c.query);
    const QString text = QString::fromUtf8(c.query);
    // The parser gets today as 2025-01-15 for state terms without a day. The normalizer is bounded
    // by the same section limit that OneLineQuery uses.
    const QueryNode root = QueryParser(text, QDate(2025, 1, 15)).Parse();
    EXPECT_EQ(Render(QueryNormalizer(OneLineQuery::kMaxSections).Normalize(root)),
              QString::fromUtf8(c.normal));
}

// Negating two day-equalities ORed together turns each into a before-or-after pair, so multiplying
// out gives 2 × 2 = 4 conjunctions. The state's @day does not appear because Render prints only
// the comparison and target of text terms.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryNormalizerTest,
    testing::Values(
        NormalCase{"a OR b c", "name contains a | name contains b AND name contains c"},
        NormalCase{"(a OR b) AND (c OR d)",
                   "name contains a AND name contains c | name contains a AND name contains d | "
                   "name contains b AND name contains c | name contains b AND name contains d"},
        NormalCase{"NOT NOT a", "name contains a"},
        NormalCase{"NOT (created<2024-01-01 AND modified>2024-12-31)",
                   "created 2024-01-01.. | modified ..2024-12-31"},
        NormalCase{"NOT (created=2024-01-01 OR modified=2024-02-02)",
                   "created ..2023-12-31 AND modified ..2024-02-01 | "
                   "created ..2023-12-31 AND modified 2024-02-03.. | "
                   "created 2024-01-02.. AND modified ..2024-02-01 | "
                   "created 2024-01-02.. AND modified 2024-02-03.."},
        NormalCase{"type:Assay AND NOT (created>=2024-03-01 AND NOT created=2024-03-05)",
                   "type is Assay AND created ..2024-02-29 | type is Assay AND created 2024-03-05"},
        NormalCase{"state:Approved@2024-06-30 (owner=x OR created!=2024-01-01)",
                   "state is Approved AND owner is x | "
                   "state is Approved AND created ..2023-12-31 | "
                   "state is Approved AND created 2024-01-02.."}));

}  // namespace
}  // namespace qvsearch::host
