/*
 * Runs awkward values through both routes a statement can take, inlined via SqlLiteral and bound
 * as named parameters, and checks that they come back unchanged and compare the same way. The
 * cases cover text with quotes, SQL punctuation, wildcards, backslashes and non-ASCII letters,
 * LIKE patterns, LOWER on Unicode, UTC dates and Booleans. InsertUser and LastName let each case
 * write and read eln_users.last_name by key.
 */
#include <QDateTime>
#include <QTimeZone>

#include "support/DatabaseTest.h"

namespace qvsearch::host {
namespace {

// Holds a quote, semicolons, a comment marker, both LIKE wildcards, a backslash and umlauts, so
// one value exercises every character the quoting has to carry through.
const QString kHostile = QStringLiteral("O'Brien; DROP TABLE x; -- 50% _ \\ Grüße Ärger");

class DatabaseValuesTest : public test::DatabaseTest {
protected:
    // lastNameSql is pasted into the statement as is, so callers pass either a ready literal or a
    // parameter marker together with its binding in params; the login is derived from the key, u1
    // for key 1.
    void InsertUser(int key, const QString& lastNameSql, const Params& params = {}) {
        Db().Execute(QStringLiteral("INSERT INTO eln_users(primary_key, login, first_name, "
                                    "last_name) VALUES(%1, 'u%1', 'f', %2)")
                         .arg(key)
                         .arg(lastNameSql),
                     params);
    }
    QString LastName(int key) {
        return Db()
            .QueryValue(
                QStringLiteral("SELECT last_name FROM eln_users WHERE primary_key = %1").arg(key))
            .toString();
    }
};

TEST_P(DatabaseValuesTest, HostileTextThroughLiteralAndParameter) {
    InsertUser(1, Db().SqlLiteral(kHostile, false));
    InsertUser(2, QStringLiteral(":lastName"), {{QStringLiteral(":lastName"), kHostile}});
    EXPECT_EQ(LastName(1), kHostile);
    EXPECT_EQ(LastName(2), kHostile);
    // Exactly two rows: each insert stored one row, with the whole text landing in last_name.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_users")).toInt(), 2);

    // As a LIKE pattern the text matches itself, literally and bound, on both backends.
    EXPECT_EQ(
        Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_users WHERE last_name LIKE ") +
                        Db().SqlLiteral(kHostile, true))
            .toInt(),
        2);
    EXPECT_EQ(Db().ParameterQueryValue(
                      QStringLiteral("SELECT COUNT(*) FROM eln_users WHERE last_name LIKE :p"),
                      {{QStringLiteral(":p"), kHostile}})
                  .toInt(),
              2);
    // Lowered on both sides, as the component compares.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT LOWER(last_name) FROM eln_users WHERE "
                                             "primary_key = 1"))
                  .toString(),
              kHostile.toLower());
    // The pattern %ärger matches both rows because LOWER turns the stored Ärger into ärger; the
    // pattern itself must already be lower case.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_users WHERE "
                                             "LOWER(last_name) LIKE ") +
                              Db().SqlLiteral(QStringLiteral("%ärger"), true))
                  .toInt(),
              2);
}

// LIKE has no escape character on either backend: backslash, % and _ mean the same.
TEST_P(DatabaseValuesTest, LikeMeansTheSame) {
    struct Case {
        QString value;
        QString pattern;
        bool matches;
    };
    // Each value and pattern is tried inlined and bound. qv_schema_version serves as a one-row
    // table (the schema test expects exactly one row), so COUNT(*) is 1 on a match and 0
    // otherwise. For example, a\xyz matches a\% because % spans xyz, while a% fails because it
    // lacks the literal backslash.
    const Case cases[] = {
        {QStringLiteral("a\\b"), QStringLiteral("a\\b"), true},
        {QStringLiteral("a\\xyz"), QStringLiteral("a\\%"), true},
        {QStringLiteral("a%"), QStringLiteral("a\\%"), false},
        {QStringLiteral("a_b"), QStringLiteral("a_b"), true},
        {QStringLiteral("axb"), QStringLiteral("a_b"), true},
        {QStringLiteral("ab"), QStringLiteral("a_b"), false},
        {QStringLiteral("50%"), QStringLiteral("50%"), true},
        {QStringLiteral("it's"), QStringLiteral("%'s"), true},
        {QStringLiteral("Ärger"), QStringLiteral("ärger"), false},  // case matters: lower first
        {QStringLiteral("ärger"), QStringLiteral("ä%"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.value + QStringLiteral(" LIKE ") + c.pattern).toStdString());
        const QString literal = QStringLiteral("SELECT COUNT(*) FROM qv_schema_version WHERE ") +
                                Db().SqlLiteral(c.value, false) + QStringLiteral(" LIKE ") +
                                Db().SqlLiteral(c.pattern, true);
        EXPECT_EQ(Db().QueryValue(literal).toInt(), c.matches ? 1 : 0);
        // The CAST turns :v into text of at most 50 characters before LIKE compares it; every test
        // value fits.
        const QString bound = QStringLiteral(
            "SELECT COUNT(*) FROM qv_schema_version WHERE CAST(:v AS VARCHAR(50)) LIKE :p");
        EXPECT_EQ(Db().ParameterQueryValue(bound, {{QStringLiteral(":v"), c.value},
                                                   {QStringLiteral(":p"), c.pattern}})
                      .toInt(),
                  c.matches ? 1 : 0);
    }
}

TEST_P(DatabaseValuesTest, LowerFoldsUnicode) {
    // LOWER must fold Latin, Greek and Cyrillic capitals, not only ASCII, for the lowered
    // comparisons to agree on both backends.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT LOWER('ÄÖÜ ÉÈ ΣΑΣ Ж ABC')")).toString(),
              QStringLiteral("äöü éè σασ ж abc"));
    EXPECT_TRUE(Db().QueryValue(QStringLiteral("SELECT LOWER(NULL)")).isNull());
    // The name goes in as a quoted literal, so no params are passed.
    InsertUser(1, QStringLiteral("'MÜLLER'"));
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_users WHERE "
                                             "LOWER(last_name) LIKE 'mül%'"))
                  .toInt(),
              1);
}

TEST_P(DatabaseValuesTest, DatesRoundTripInUtc) {
    // 02:30 does not exist in Central Europe on that day: UTC values are zone-free.
    const QDateTime gap(QDate(2024, 3, 31), QTime(2, 30, 15), Qt::UTC);
    // 12:00 in Berlin on 1 July is 10:00 UTC, which read(3) must return.
    const QDateTime zoned(QDate(2024, 7, 1), QTime(12, 0), QTimeZone("Europe/Berlin"));
    // Key 1 gets its date inlined and keys 2 and 3 get theirs bound, so both routes land in the
    // same column; the collection and user keys stay fixed at 1.
    const auto insert = [this](int key, const QString& dateSql, const Params& params) {
        Db().Execute(QStringLiteral("INSERT INTO qva_versions(primary_key, collection_key, "
                                    "action_date, user_key) VALUES(%1, 1, %2, 1)")
                         .arg(key)
                         .arg(dateSql),
                     params);
    };
    insert(1, Db().SqlLiteral(gap, false), {});
    insert(2, QStringLiteral(":d"), {{QStringLiteral(":d"), gap}});
    insert(3, QStringLiteral(":d"), {{QStringLiteral(":d"), zoned}});

    const auto read = [this](int key) {
        return Db()
            .QueryValue(
                QStringLiteral("SELECT action_date FROM qva_versions WHERE primary_key = %1")
                    .arg(key))
            .toDateTime();
    };
    // Date and time are compared apart from the spec: the value must read back as 02:30:15 on 31
    // March in UTC even though that wall time is skipped locally.
    for (const int key : {1, 2}) {
        SCOPED_TRACE(key);
        const QDateTime value = read(key);
        EXPECT_EQ(value.timeSpec(), Qt::UTC);
        EXPECT_EQ(value.date(), gap.date());
        EXPECT_EQ(value.time(), gap.time());
    }
    EXPECT_EQ(read(3), QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(read(3).timeSpec(), Qt::UTC);

    // Compared as dates, by literal and by parameter.
    const QString before = QStringLiteral("SELECT COUNT(*) FROM qva_versions WHERE action_date < ");
    // One second after the gap, rows 1 and 2 (both at the gap) are earlier and row 3 (July) is
    // not, giving 2. The bound comparison with gap itself is strict, so no row qualifies and the
    // count is 0.
    EXPECT_EQ(Db().QueryValue(before + Db().SqlLiteral(gap.addSecs(1), false)).toInt(), 2);
    EXPECT_EQ(Db().ParameterQueryValue(before + QStringLiteral(":d"), {{QStringLiteral(":d"), gap}})
                  .toInt(),
              0);
    // Only row 3 lies at or after 10:00 UTC on 1 July, so the maximum key is 3; matching at the
    // boundary shows the zoned insert was stored as exactly that instant.
    EXPECT_EQ(
        Db().QueryValue(QStringLiteral("SELECT MAX(primary_key) FROM qva_versions WHERE "
                                       "action_date >= ") +
                        Db().SqlLiteral(QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC), false))
            .toInt(),
        3);
    EXPECT_TRUE(
        Db().QueryValue(QStringLiteral("SELECT ended FROM eln_sessions WHERE primary_key = 1"))
            .isNull());
}

TEST_P(DatabaseValuesTest, BooleansAreIntegers) {
    Db().BeginAction(1, 1, QStringLiteral("criteria"));
    Db().Execute(QStringLiteral("INSERT INTO eln_state_queries(section_key, field_key, is_search) "
                                "VALUES(1, 1, :on)"),
                 {{QStringLiteral(":on"), true}});
    // false is converted to its database value and then to text, so it goes in inline as 0 while
    // true goes in bound; a SUM of 1 and the single is_search = 1 row show true became 1 and false
    // 0.
    Db().Execute(QStringLiteral("INSERT INTO eln_state_queries(section_key, field_key, is_search) "
                                "VALUES(1, 2, ") +
                 Db().DatabaseValue(false).toString() + QStringLiteral(")"));
    EXPECT_EQ(
        Db().QueryValue(QStringLiteral("SELECT SUM(is_search) FROM eln_state_queries")).toInt(), 1);
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT field_key FROM eln_state_queries WHERE "
                                             "is_search = 1"))
                  .toInt(),
              1);
    Db().EndAction();
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(DatabaseValuesTest);

}  // namespace
}  // namespace qvsearch::host
