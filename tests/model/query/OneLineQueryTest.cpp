/*
 * Tests that the one-line query language compiles into sections of cell criteria, an OR of ANDs,
 * and that every bad query throws a QueryError pointing at the right column. Compiled queries are
 * turned back into text by the local Describe, using fixed options so that defaulted days and zone
 * biases are stable. Parameterized cases cover terms, precedence, NOT pushed through date
 * comparisons, and the merging of dates. Further tests check the depth, length and section bounds,
 * the caret text under an error, and the XML cells a compiled query appends.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QTimeZone>

#include "host/model/query/OneLineQuery.h"
#include "host/model/query/QueryError.h"
#include "host/model/query/QueryParser.h"
#include "support/QtPrinters.h"

namespace qvsearch::host {
namespace {

// A section as one line: its criteria in the order of the cells, ANDed.
QString Describe(const SectionCriteria& section) {
    // Parts follow the order of the cells, not the order of the query, so "type:Assay NOT
    // modified>2024-05-31" reads with the modified criterion first.
    QStringList parts;
    const auto text = [&](const char* field, const std::optional<SectionCriteria::Text>& c) {
        if (c)
            parts << QStringLiteral("%1 %2 %3").arg(QLatin1String(field), c->comparison, c->target);
    };
    const auto date = [&](const char* field, const std::optional<SectionCriteria::Date>& c) {
        if (c) {
            parts << QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(field), c->comparison,
                              c->day.toString(QStringLiteral("yyyy-MM-dd")));
        }
    };
    text("name", section.name);
    text("owner", section.owner);
    date("created", section.created);
    date("modified", section.modified);
    if (section.state) {
        parts << QStringLiteral("state %1 %2 @%3")
                     .arg(section.state->name.comparison, section.state->name.target,
                          section.state->asOf.toString(QStringLiteral("yyyy-MM-dd")));
    }
    text("type", section.type);
    return parts.join(QStringLiteral(" AND "));
}

// The sections of a query, " | " between them; "unannotated" for that search.
QString Describe(const OneLineQuery& query) {
    // An unannotated query is reported by that word alone, whatever its sections hold.
    if (query.Unannotated()) return QStringLiteral("unannotated");
    QStringList sections;
    for (const SectionCriteria& section : query.Sections()) sections << Describe(section);
    return sections.join(QStringLiteral(" | "));
}

// Fixes the zone and today's day so that results do not depend on the machine or the date of the
// run. A state term without @day takes today, 2025-01-15, and biases come from Berlin's offsets.
OneLineQuery::Options FixedOptions() {
    OneLineQuery::Options options;
    options.zone = QTimeZone(QByteArrayLiteral("Europe/Berlin"));
    options.today = QDate(2025, 1, 15);
    return options;
}

// One compile case: the query text and the expected Describe output, both UTF-8.
struct CompileCase {
    const char* query;
    const char* sections;
};

class QueryCompileTest : public testing::TestWithParam<CompileCase> {};

// A query that fails to compile is reported as a test failure carrying the error's description,
// instead of being an uncaught exception.
TEST_P(QueryCompileTest, MakesTheSectionsOfAnOrOfAnds) {
    const CompileCase& c = GetParam();
    SCOPED_TRACE(c.query);
    try {
        EXPECT_EQ(Describe(OneLineQuery::Compile(QString::fromUtf8(c.query), FixedOptions())),
                  QString::fromUtf8(c.sections));
    } catch (const QueryError& error) {
        ADD_FAILURE() << error.Description().toStdString();
    }
}

// The expected texts show how comparisons map to the cells, which only know is, after and before.
// ">=" and "<=" become strict comparisons with the neighbouring day: created>=2024-01-01 gives "is
// after 2023-12-31", and modified<=2024-02-29 gives "is before 2024-03-01" across the leap day.
// AND binds tighter than OR, and parentheses are multiplied out into separate sections. Equal
// sections or terms collapse into one, and a section that can match nothing, such as after and
// before the same day, is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryCompileTest,
    testing::Values(
        // Terms and their comparisons.
        CompileCase{"buffer", "name contains buffer"},
        CompileCase{"\"Tris buffer\"", "name contains Tris buffer"},
        CompileCase{"name:buffer", "name contains buffer"},
        CompileCase{"Name:buffer", "name contains buffer"},
        CompileCase{"name=\"Tris buffer\"", "name is Tris buffer"},
        CompileCase{"name:\"a b\"", "name contains a b"},
        CompileCase{"name:\"say \\\"hi\\\"\"", "name contains say \"hi\""},
        CompileCase{"name^=EXP owner$=son", "name starts with EXP AND owner ends with son"},
        CompileCase{"owner:O'Brien", "owner is O'Brien"},
        CompileCase{"owner~mit", "owner contains mit"},
        CompileCase{"owner~=mit", "owner contains mit"},
        CompileCase{"name:Ünïcödé", "name contains Ünïcödé"},
        CompileCase{"name:a@b", "name contains a@b"},
        CompileCase{"name:50%_off", "name contains 50%_off"},
        CompileCase{"type:Assay", "type is Assay"},
        CompileCase{"state:Approved@2024-06-30", "state is Approved @2024-06-30"},
        CompileCase{"state:\"In Review\"", "state is In Review @2025-01-15"},
        CompileCase{"state^=Appr@2024-06-30", "state starts with Appr @2024-06-30"},
        CompileCase{"created:2024-01-01", "created is 2024-01-01"},
        CompileCase{"created=2024-01-01", "created is 2024-01-01"},
        CompileCase{"created>2024-01-01", "created is after 2024-01-01"},
        CompileCase{"created>=2024-01-01", "created is after 2023-12-31"},
        CompileCase{"created<2024-01-01", "created is before 2024-01-01"},
        CompileCase{"modified<=2024-02-29", "modified is before 2024-03-01"},
        CompileCase{"is:unannotated", "unannotated"},
        CompileCase{"unannotated:true", "unannotated"},
        // AND, OR, parentheses and precedence.
        CompileCase{"name:a OR name:b", "name contains a | name contains b"},
        CompileCase{"name:a OR name:b type:Assay",
                    "name contains a | name contains b AND type is Assay"},
        CompileCase{"(name:a OR name:b) AND type:Assay",
                    "name contains a AND type is Assay | name contains b AND type is Assay"},
        CompileCase{"name:a AND (created>2024-01-01 OR modified<2024-02-01)",
                    "name contains a AND created is after 2024-01-01 | "
                    "name contains a AND modified is before 2024-02-01"},
        CompileCase{"name:a name:a", "name contains a"},
        CompileCase{"name:a OR name:a", "name contains a"},
        // NOT through the dates' comparisons.
        CompileCase{"NOT created=2024-01-01",
                    "created is before 2024-01-01 | created is after 2024-01-01"},
        CompileCase{"created!=2024-01-01",
                    "created is before 2024-01-01 | created is after 2024-01-01"},
        CompileCase{"NOT created<2024-01-01", "created is after 2023-12-31"},
        CompileCase{"NOT NOT created<2024-01-01", "created is before 2024-01-01"},
        CompileCase{"type:Assay NOT modified>2024-05-31",
                    "modified is before 2024-06-01 AND type is Assay"},
        CompileCase{"NOT (created<2024-01-01 AND modified>2024-12-31)",
                    "created is after 2023-12-31 | modified is before 2025-01-01"},
        CompileCase{"NOT (created<2024-01-01 OR created>2024-01-01)", "created is 2024-01-01"},
        // Dates of one field in one AND meet as days.
        CompileCase{"created>=2024-03-01 created<=2024-03-01", "created is 2024-03-01"},
        CompileCase{"created>2024-03-01 created>2024-05-01", "created is after 2024-05-01"},
        CompileCase{"created>2024-03-01 created<2024-03-01 OR name:x", "name contains x"},
        // Keywords are capitals; a lower-case "or" is a word.
        CompileCase{"or", "name contains or"}));

// One error case: the query, the 1-based column the error must report, and text the reason must
// contain.
struct ErrorCase {
    const char* query;
    qsizetype column;
    const char* reason;  // a part of the reason
};

class QueryErrorTest : public testing::TestWithParam<ErrorCase> {};

// The test passes only if compiling throws. The column, a fragment of the reason, and "column N"
// inside the full description are all checked.
TEST_P(QueryErrorTest, PointsAtTheColumn) {
    const ErrorCase& c = GetParam();
    SCOPED_TRACE(c.query);
    try {
        const OneLineQuery query =
            OneLineQuery::Compile(QString::fromUtf8(c.query), FixedOptions());
        ADD_FAILURE() << "compiled to " << Describe(query).toStdString();
    } catch (const QueryError& error) {
        EXPECT_EQ(error.Column(), c.column) << error.Description().toStdString();
        EXPECT_TRUE(error.Reason().contains(QString::fromUtf8(c.reason)))
            << error.Reason().toStdString();
        EXPECT_TRUE(error.Description().contains(QStringLiteral("column %1").arg(c.column)));
    }
}

// Columns count characters from 1. An empty or blank query points at column 1, and a missing value
// points just past its colon, so "name:" gives 6. The emoji case expects column 3, so the
// four-byte character counts as one column. In the last case, five two-way groups ANDed already
// make 32 sections, and column 109 is the OR inside the sixth group, which would double them.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryErrorTest,
    testing::Values(
        ErrorCase{"", 1, "empty"}, ErrorCase{"   ", 1, "empty"},
        ErrorCase{"name:", 6, "value is missing after \"name:\""},
        ErrorCase{"name: buffer", 6, "value is missing"},
        ErrorCase{"foo:bar", 1, "\"foo\" is not a field"},
        ErrorCase{"\xF0\x9F\x98\x80 foo:bar", 3, "\"foo\" is not a field"},
        ErrorCase{"name<x", 5, "compares with"}, ErrorCase{"created:2024-13-01", 9, "YYYY-MM-DD"},
        ErrorCase{"created>yesterday", 9, "YYYY-MM-DD"},
        ErrorCase{"created^=2024-01-01", 8, "compares with"},
        ErrorCase{"(name:a", 8, "\")\" is missing for the \"(\" at column 1"},
        ErrorCase{"name:a)", 7, "closes no"}, ErrorCase{"AND name:a", 1, "missing before AND"},
        ErrorCase{"name:a OR", 10, "missing at the end"},
        ErrorCase{"name:a AND OR name:b", 12, "missing before OR"},
        ErrorCase{"NOT", 4, "missing at the end"}, ErrorCase{"()", 2, "missing before this \")\""},
        ErrorCase{"\"abc", 1, "not closed"}, ErrorCase{"name:\"abc", 6, "not closed"},
        ErrorCase{"name:\"\"", 6, "empty"}, ErrorCase{"\"\"", 1, "empty"},
        ErrorCase{"state:Approved@", 16, "day (YYYY-MM-DD) is missing"},
        ErrorCase{"state:Approved@2024-02-30", 16, "YYYY-MM-DD"},
        ErrorCase{"is:annotated", 1, "only \"unannotated\""},
        ErrorCase{"unannotated:false", 1, "only true"},
        // What the criteria cannot say.
        ErrorCase{"NOT name:x", 5, "NOT cannot apply to \"name:x\""},
        ErrorCase{"name!=x", 1, "NOT cannot apply to \"name!=x\""},
        ErrorCase{"NOT (owner:a AND created<2024-01-01)", 6, "NOT cannot apply to \"owner:a\""},
        ErrorCase{"NOT state:Approved@2024-06-30", 5, "no negation"},
        ErrorCase{"NOT is:unannotated", 5, "no opposite"},
        ErrorCase{"name:a name:b", 8, "\"name:a\" and \"name:b\" cannot both hold"},
        ErrorCase{"buffer or", 8, "one name criterion"},
        ErrorCase{"created>2024-01-01 created<2024-03-01", 20,
                  "created from 2024-01-02 to 2024-02-29 is a range"},
        ErrorCase{"NOT (created<2024-01-01 OR created>2024-12-31)", 28, "is a range"},
        ErrorCase{"created>2024-03-01 AND created<2024-03-01", 1, "can match nothing"},
        ErrorCase{"is:unannotated AND name:x", 1, "search of its own"},
        ErrorCase{"name:x OR is:unannotated", 11, "search of its own"},
        // Bounds: a query cannot grow without end.
        ErrorCase{"(name:a OR owner:a) (name:b OR owner:b) (name:c OR owner:c) "
                  "(name:d OR owner:d) (name:e OR owner:e) (name:f OR owner:f)",
                  109, "more than 32 sections"}));

// With 40 nested parentheses the error is at the first "(" beyond the bound, column kMaxDepth + 1,
// since each parenthesis takes one column.
TEST(QueryBoundsTest, NestingAndLengthAreBounded) {
    const QString deep =
        QString(40, QLatin1Char('(')) + QStringLiteral("name:a") + QString(40, QLatin1Char(')'));
    try {
        (void)OneLineQuery::Compile(deep, FixedOptions());
        ADD_FAILURE() << "a query nested 40 deep compiled";
    } catch (const QueryError& error) {
        EXPECT_EQ(error.Column(), QueryParser::kMaxDepth + 1);
    }
    // Each "NOT " is four characters long, so the NOT past the depth bound starts at column
    // kMaxDepth * 4 + 1.
    QString nots;
    for (int i = 0; i < 40; ++i) nots += QStringLiteral("NOT ");
    try {
        (void)OneLineQuery::Compile(nots + QStringLiteral("created<2024-01-01"), FixedOptions());
        ADD_FAILURE() << "40 NOTs compiled";
    } catch (const QueryError& error) {
        EXPECT_EQ(error.Column(), QueryParser::kMaxDepth * 4 + 1);
    }
    // "name:" is five characters and the x's fill the rest, so the query is exactly kMaxLength
    // long and still compiles to one section.
    const QString longest = QStringLiteral("name:") + QString(QueryParser::kMaxLength - 5, 'x');
    EXPECT_EQ(OneLineQuery::Compile(longest, FixedOptions()).Sections().size(), 1U);
    try {
        (void)OneLineQuery::Compile(longest + QLatin1Char('x'), FixedOptions());
        ADD_FAILURE() << "a query longer than the most compiled";
    } catch (const QueryError& error) {
        // One extra character is reported at the first column past the bound, kMaxLength + 1.
        EXPECT_EQ(error.Column(), QueryParser::kMaxLength + 1);
    }
}

// Lowering maxSections to 2 lets two ORed terms through. In "name:a OR name:b OR name:c", "name:a"
// covers columns 1 to 6, " OR " 7 to 10, "name:b" 11 to 16 and " OR " 17 to 20, so the third term,
// which would make a third section, starts at column 21.
TEST(QueryBoundsTest, TheMostSectionsIsAnOption) {
    OneLineQuery::Options options = FixedOptions();
    options.maxSections = 2;
    EXPECT_EQ(OneLineQuery::Compile(QStringLiteral("name:a OR name:b"), options).Sections().size(),
              2U);
    try {
        (void)OneLineQuery::Compile(QStringLiteral("name:a OR name:b OR name:c"), options);
        ADD_FAILURE() << "three sections compiled with a bound of two";
    } catch (const QueryError& error) {
        EXPECT_EQ(error.Column(), 21);
    }
}

// The caret sits under the given column below the query, which is indented two spaces. For "name:"
// and column 6 that is seven spaces, then the caret.
TEST(QueryErrorLinesTest, PutsACaretUnderTheColumn) {
    EXPECT_EQ(QueryError::CaretLines(QStringLiteral("name:"), 6),
              QStringLiteral("  name:\n       ^\n"));
    // The third argument, 0 here, drops the indent seen in the first call. The tab is shown as one
    // space, so the caret under column 3 follows two spaces.
    EXPECT_EQ(QueryError::CaretLines(QStringLiteral("a\tb"), 3, 0), QStringLiteral("a b\n  ^\n"));
    EXPECT_EQ(QueryError(6, QStringLiteral("why")).Description(),
              QStringLiteral("the query fails at column 6: why"));
}

// The cells' XML carries each day at the start of its local day, with the bias in force there.
TEST(QueryCellsTest, DaysCarryTheBiasOfTheirZone) {
    // Berlin is on summer time on 2024-07-01, at UTC+2, and on winter time on 2024-01-15, at
    // UTC+1. The biases are therefore -120 and -60 minutes, the negated offset of each day.
    const OneLineQuery query = OneLineQuery::Compile(
        QStringLiteral("created<2024-07-01 state:Approved@2024-01-15"), FixedOptions());
    pugi::xml_document document;
    pugi::xml_node form = document.append_child("searchForm");
    query.AppendSections(form);
    const pugi::xml_node section = form.child("section");
    EXPECT_STREQ(section.attribute("type").value(), "Search Form");
    const pugi::xml_node cell = section.child("collectionQuery");
    // Only criteria the query names are switched on. Name and type stay "false", while the created
    // date is searched.
    EXPECT_STREQ(cell.attribute("isCreationDateSearch").value(), "true");
    EXPECT_STREQ(cell.attribute("creationDateComparison").value(), "is before");
    EXPECT_STREQ(cell.attribute("creationDateTarget").value(), "2024-07-01 00:00:00");
    EXPECT_EQ(cell.attribute("creationTimeZoneBias").as_int(), -120);
    EXPECT_STREQ(cell.attribute("isNameSearch").value(), "false");
    const pugi::xml_node state = section.child("stateQuery");
    EXPECT_STREQ(state.attribute("targetDate").value(), "2024-01-15 00:00:00");
    EXPECT_EQ(state.attribute("timeZoneBias").as_int(), -60);
    EXPECT_STREQ(section.child("collectionTypeQuery").attribute("isSearch").value(), "false");
    // A query with no OR appends exactly one section to the form.
    EXPECT_FALSE(form.child("section").next_sibling("section"));
}

}  // namespace
}  // namespace qvsearch::host
