/*
 * Checks SqlDialect::Translate, which rewrites one SQL text in a canonical form for SQLite or for
 * PostgreSQL. Each DialectCase holds a canonical statement and the exact text expected from each
 * backend, and the parameterised test translates it once per backend. The cases cover MINUS
 * becoming EXCEPT, parenthesised operands of set operators, INSERT sources, LIKE with no ESCAPE
 * clause, and bare NULL select items. Literals, quoted names and comments must come through
 * untouched, and so must unbalanced text.
 */
#include <gtest/gtest.h>

#include "qvsearch/SqlDialect.h"
#include "support/QtPrinters.h"

namespace qvsearch {
namespace {

// One row of the table: the canonical text plus the full result expected from each backend. A case
// that must not change repeats its input in all three fields.
struct DialectCase {
    const char* canonical;
    const char* sqlite;
    const char* postgres;
};

// gtest calls this to name a parameter in its output, so a failing case is identified by its
// canonical text. The empty case prints as nothing.
void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.canonical; }

class SqlDialectTest : public testing::TestWithParam<DialectCase> {};

// Each backend gets its own SqlDialect built from the same canonical text. The two results are
// compared separately, so a failure shows which backend produced it.
TEST_P(SqlDialectTest, TranslatesForEachBackend) {
    const DialectCase& c = GetParam();
    // On SQLite, a parenthesised query becomes SELECT * FROM (...) AS sN when it is an operand of
    // UNION, INTERSECT or EXCEPT, the only member of an IN list, or an INSERT source. The aliases
    // are numbered in the order of their opening parentheses. So in ((SELECT a FROM t) UNION
    // SELECT b FROM u) INTERSECT (SELECT c FROM v), the outer group is s1, the inner one s2 and
    // the right one s3.
    EXPECT_EQ(SqlDialect(SqlBackend::kSqlite).Translate(QString::fromUtf8(c.canonical)),
              QString::fromUtf8(c.sqlite));
    // On PostgreSQL the parentheses stay. A LIKE with no ESCAPE of its own gets ESCAPE '' after
    // its pattern, whether the pattern is a literal or a placeholder, but not when the pattern
    // goes on with ||. A bare NULL select item becomes CAST(NULL AS INTEGER) only in a member of
    // an outer compound, including one used as an INSERT source. This does not apply inside an IN
    // subquery, inside a function call, after IS, or in an INSERT fed by a single SELECT.
    EXPECT_EQ(SqlDialect(SqlBackend::kPostgres).Translate(QString::fromUtf8(c.canonical)),
              QString::fromUtf8(c.postgres));
}

// The cases are grouped by rule. MINUS is replaced as a whole word in any case, so minus_count
// stays. It is never replaced inside '...' literals with doubled quotes, "..." names or --
// comments. A scalar subquery compared with = or >=, a plain condition group such as (a = 1 OR b =
// 2), and VALUES (1) all stay on both backends. Text with unbalanced parentheses is returned as
// given.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlDialectTest,
    testing::Values(
        // Nothing to do.
        DialectCase{"SELECT a FROM t WHERE b = 1", "SELECT a FROM t WHERE b = 1",
                    "SELECT a FROM t WHERE b = 1"},
        DialectCase{"", "", ""},
        // MINUS, in any case, but never inside literals, quoted names or comments.
        DialectCase{"SELECT a FROM t MINUS SELECT a FROM u",
                    "SELECT a FROM t EXCEPT SELECT a FROM u",
                    "SELECT a FROM t EXCEPT SELECT a FROM u"},
        DialectCase{"SELECT a FROM t minus SELECT a FROM u",
                    "SELECT a FROM t EXCEPT SELECT a FROM u",
                    "SELECT a FROM t EXCEPT SELECT a FROM u"},
        DialectCase{"SELECT 'x MINUS (SELECT' FROM t", "SELECT 'x MINUS (SELECT' FROM t",
                    "SELECT 'x MINUS (SELECT' FROM t"},
        DialectCase{"SELECT 'it''s MINUS' AS \"MINUS\" FROM t -- MINUS\n",
                    "SELECT 'it''s MINUS' AS \"MINUS\" FROM t -- MINUS\n",
                    "SELECT 'it''s MINUS' AS \"MINUS\" FROM t -- MINUS\n"},
        DialectCase{"SELECT minus_count FROM t", "SELECT minus_count FROM t",
                    "SELECT minus_count FROM t"},
        // Parenthesised compound operands.
        DialectCase{"(SELECT a FROM t) MINUS SELECT a FROM u",
                    "SELECT * FROM (SELECT a FROM t) AS s1 EXCEPT SELECT a FROM u",
                    "(SELECT a FROM t) EXCEPT SELECT a FROM u"},
        DialectCase{"SELECT a FROM t INTERSECT (SELECT a FROM u UNION SELECT a FROM v)",
                    "SELECT a FROM t INTERSECT SELECT * FROM (SELECT a FROM u UNION SELECT a "
                    "FROM v) AS s1",
                    "SELECT a FROM t INTERSECT (SELECT a FROM u UNION SELECT a FROM v)"},
        DialectCase{"k IN ((SELECT a FROM t) INTERSECT (SELECT a FROM u))",
                    "k IN (SELECT * FROM (SELECT a FROM t) AS s1 INTERSECT SELECT * FROM "
                    "(SELECT a FROM u) AS s2)",
                    "k IN ((SELECT a FROM t) INTERSECT (SELECT a FROM u))"},
        DialectCase{"x IN ((SELECT 1) UNION SELECT 2)",
                    "x IN (SELECT * FROM (SELECT 1) AS s1 UNION SELECT 2)",
                    "x IN ((SELECT 1) UNION SELECT 2)"},
        // The only member of an IN list is a subquery, not a scalar.
        DialectCase{"k NOT IN ((SELECT a FROM t))",
                    "k NOT IN (SELECT * FROM (SELECT a FROM t) AS s1)",
                    "k NOT IN ((SELECT a FROM t))"},
        // A parenthesised compound as an operand: grouping is kept.
        DialectCase{"((SELECT a FROM t) UNION SELECT b FROM u) INTERSECT (SELECT c FROM v)",
                    "SELECT * FROM (SELECT * FROM (SELECT a FROM t) AS s2 UNION SELECT b FROM u) "
                    "AS s1 INTERSECT SELECT * FROM (SELECT c FROM v) AS s3",
                    "((SELECT a FROM t) UNION SELECT b FROM u) INTERSECT (SELECT c FROM v)"},
        // INSERT sources.
        DialectCase{"INSERT INTO h(k) (SELECT k FROM t)",
                    "INSERT INTO h(k) SELECT * FROM (SELECT k FROM t) AS s1",
                    "INSERT INTO h(k) (SELECT k FROM t)"},
        DialectCase{"INSERT INTO h (SELECT k FROM t)",
                    "INSERT INTO h SELECT * FROM (SELECT k FROM t) AS s1",
                    "INSERT INTO h (SELECT k FROM t)"},
        DialectCase{"INSERT INTO h(a, b, c) (SELECT 1, x, NULL FROM t) MINUS SELECT a, b, c FROM h",
                    "INSERT INTO h(a, b, c) SELECT * FROM (SELECT 1, x, NULL FROM t) AS s1 EXCEPT "
                    "SELECT a, b, c FROM h",
                    "INSERT INTO h(a, b, c) (SELECT 1, x, CAST(NULL AS INTEGER) FROM t) EXCEPT "
                    "SELECT a, b, c FROM h"},
        DialectCase{"INSERT INTO h(a) VALUES (1)", "INSERT INTO h(a) VALUES (1)",
                    "INSERT INTO h(a) VALUES (1)"},
        // An IN list or a scalar subquery before a set operator is not an operand.
        DialectCase{"SELECT 1, k, NULL FROM t WHERE k IN ((SELECT a FROM u)) UNION SELECT 1, k, "
                    "NULL FROM v WHERE k = (SELECT MAX(a) FROM u) UNION SELECT 2, 3, 4",
                    "SELECT 1, k, NULL FROM t WHERE k IN (SELECT * FROM (SELECT a FROM u) AS s1) "
                    "UNION SELECT 1, k, NULL FROM v WHERE k = (SELECT MAX(a) FROM u) UNION "
                    "SELECT 2, 3, 4",
                    "SELECT 1, k, CAST(NULL AS INTEGER) FROM t WHERE k IN ((SELECT a FROM u)) "
                    "UNION SELECT 1, k, CAST(NULL AS INTEGER) FROM v WHERE k = (SELECT MAX(a) "
                    "FROM u) UNION SELECT 2, 3, 4"},
        DialectCase{"SELECT a FROM t WHERE k IN (SELECT a, NULL FROM u) UNION SELECT 1",
                    "SELECT a FROM t WHERE k IN (SELECT a, NULL FROM u) UNION SELECT 1",
                    "SELECT a FROM t WHERE k IN (SELECT a, NULL FROM u) UNION SELECT 1"},
        // Scalar subqueries and plain groups stay as they are.
        DialectCase{"SELECT a FROM t WHERE (SELECT count(1) FROM u) = 0 OR ((SELECT MIN(d) FROM "
                    "u) >= 5)",
                    "SELECT a FROM t WHERE (SELECT count(1) FROM u) = 0 OR ((SELECT MIN(d) FROM "
                    "u) >= 5)",
                    "SELECT a FROM t WHERE (SELECT count(1) FROM u) = 0 OR ((SELECT MIN(d) FROM "
                    "u) >= 5)"},
        DialectCase{"SELECT a FROM t WHERE k IN (SELECT k FROM u) AND (a = 1 OR b = 2)",
                    "SELECT a FROM t WHERE k IN (SELECT k FROM u) AND (a = 1 OR b = 2)",
                    "SELECT a FROM t WHERE k IN (SELECT k FROM u) AND (a = 1 OR b = 2)"},
        // LIKE gets no escape character on PostgreSQL.
        DialectCase{"SELECT a FROM t WHERE LOWER(n) LIKE '%a\\b%'",
                    "SELECT a FROM t WHERE LOWER(n) LIKE '%a\\b%'",
                    "SELECT a FROM t WHERE LOWER(n) LIKE '%a\\b%' ESCAPE ''"},
        DialectCase{"SELECT a FROM t WHERE n NOT LIKE 'x''y' AND m LIKE :pattern",
                    "SELECT a FROM t WHERE n NOT LIKE 'x''y' AND m LIKE :pattern",
                    "SELECT a FROM t WHERE n NOT LIKE 'x''y' ESCAPE '' AND m LIKE :pattern "
                    "ESCAPE ''"},
        DialectCase{"SELECT a FROM t WHERE n LIKE 'a!%' ESCAPE '!'",
                    "SELECT a FROM t WHERE n LIKE 'a!%' ESCAPE '!'",
                    "SELECT a FROM t WHERE n LIKE 'a!%' ESCAPE '!'"},
        DialectCase{"SELECT a FROM t WHERE n LIKE 'a' || b",
                    "SELECT a FROM t WHERE n LIKE 'a' || b",
                    "SELECT a FROM t WHERE n LIKE 'a' || b"},
        DialectCase{"SELECT a FROM t WHERE n LIKE 'a')", "SELECT a FROM t WHERE n LIKE 'a')",
                    "SELECT a FROM t WHERE n LIKE 'a' ESCAPE '')"},
        DialectCase{"SELECT 'LIKE ''x''' FROM t", "SELECT 'LIKE ''x''' FROM t",
                    "SELECT 'LIKE ''x''' FROM t"},
        // A bare NULL select item of a compound member is an integer on PostgreSQL.
        DialectCase{"SELECT 1, k, NULL FROM t UNION SELECT 1, k, NULL FROM u",
                    "SELECT 1, k, NULL FROM t UNION SELECT 1, k, NULL FROM u",
                    "SELECT 1, k, CAST(NULL AS INTEGER) FROM t UNION SELECT 1, k, CAST(NULL AS "
                    "INTEGER) FROM u"},
        DialectCase{"SELECT NULL, a FROM t WHERE b IS NULL INTERSECT SELECT NULL, a FROM u",
                    "SELECT NULL, a FROM t WHERE b IS NULL INTERSECT SELECT NULL, a FROM u",
                    "SELECT CAST(NULL AS INTEGER), a FROM t WHERE b IS NULL INTERSECT SELECT "
                    "CAST(NULL AS INTEGER), a FROM u"},
        DialectCase{"INSERT INTO h(a, b) SELECT a, NULL FROM t GROUP BY a",
                    "INSERT INTO h(a, b) SELECT a, NULL FROM t GROUP BY a",
                    "INSERT INTO h(a, b) SELECT a, NULL FROM t GROUP BY a"},
        DialectCase{"SELECT a, NULL FROM t WHERE k IN (SELECT k FROM u UNION SELECT k FROM v)",
                    "SELECT a, NULL FROM t WHERE k IN (SELECT k FROM u UNION SELECT k FROM v)",
                    "SELECT a, NULL FROM t WHERE k IN (SELECT k FROM u UNION SELECT k FROM v)"},
        DialectCase{"SELECT COALESCE(a, NULL) FROM t UNION SELECT b FROM u",
                    "SELECT COALESCE(a, NULL) FROM t UNION SELECT b FROM u",
                    "SELECT COALESCE(a, NULL) FROM t UNION SELECT b FROM u"},
        // Placeholders and casts pass through.
        DialectCase{"SELECT a FROM t WHERE k = :sKey AND d = CAST(:d AS TIMESTAMP)",
                    "SELECT a FROM t WHERE k = :sKey AND d = CAST(:d AS TIMESTAMP)",
                    "SELECT a FROM t WHERE k = :sKey AND d = CAST(:d AS TIMESTAMP)"},
        // Unbalanced text is passed on for the database to refuse.
        DialectCase{"SELECT (a FROM t", "SELECT (a FROM t", "SELECT (a FROM t"},
        DialectCase{"SELECT a) FROM t", "SELECT a) FROM t", "SELECT a) FROM t"}));

}  // namespace
}  // namespace qvsearch
