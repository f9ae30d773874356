/*
 * Pins the SQL text fragments the database object hands out: wildcards, aliases, null tests,
 * parameter markers, literals and stored values. Each fragment is first compared as a fixed
 * string, then the fragments are joined into a real statement against eln_sections on the running
 * backend. Expected date literals differ per backend, so they are built through DateLiteral.
 */
#include <QDateTime>
#include <QTimeZone>

#include "support/DatabaseTest.h"

namespace qvsearch::host {
namespace {

class DatabaseTextTest : public test::DatabaseTest {
protected:
    // PostgreSQL date literals carry a TIMESTAMP prefix while the other backend takes the bare
    // quoted text, so the expectation is built per backend from the same UTC text.
    QString DateLiteral(const QString& utcText) const {
        return IsPostgres() ? QStringLiteral("TIMESTAMP '%1'").arg(utcText)
                            : QStringLiteral("'%1'").arg(utcText);
    }
};

TEST_P(DatabaseTextTest, FixedTexts) {
    EXPECT_EQ(Db().WildcardText(0), QStringLiteral("%"));
    EXPECT_EQ(Db().WildcardText(1), QStringLiteral("_"));
    // Only indices 0 (any run, %) and 1 (one character, _) are defined; any other index is
    // expected to throw Error.
    EXPECT_THROW(Db().WildcardText(2), Error);
    // TableAlias is expected to return the alias alone, without AS, so it can follow a table name
    // directly.
    EXPECT_EQ(Db().TableAlias(QStringLiteral("v1")), QStringLiteral("v1"));
    EXPECT_EQ(Db().IsNullTest(QStringLiteral("ELN_sections.version_deleted")),
              QStringLiteral("ELN_sections.version_deleted IS NULL"));
    EXPECT_EQ(Db().ParameterMarker(QStringLiteral(":sKey")), QStringLiteral(":sKey"));
    EXPECT_EQ(Db().LowerCaseFunction(), QStringLiteral("LOWER"));
    EXPECT_EQ(Db().AuditTablePrefix(), QString());
    EXPECT_EQ(Db().TypeName(), QStringLiteral("Database"));
}

TEST_P(DatabaseTextTest, SqlLiteral) {
    const QDateTime utc(QDate(2024, 3, 5), QTime(9, 0, 7), Qt::UTC);
    const QDateTime berlin(QDate(2024, 3, 5), QTime(10, 0, 7), QTimeZone("Europe/Berlin"));
    struct Case {
        const char* name;
        QVariant value;
        bool pattern;
        QString expected;
    };
    // In the quotes case O'Brien''s has three quotes; doubling each gives six, O''Brien''''s. With
    // pattern set, %, _ and the backslash pass through unchanged and only quotes are doubled.
    const Case cases[] = {
        {"text", QStringLiteral("abc"), false, QStringLiteral("'abc'")},
        {"quotes doubled", QStringLiteral("O'Brien''s"), false, QStringLiteral("'O''Brien''''s'")},
        {"pattern", QStringLiteral("%o'b_%"), true, QStringLiteral("'%o''b_%'")},
        {"backslash kept", QStringLiteral("a\\b"), true, QStringLiteral("'a\\b'")},
        {"non-ASCII", QStringLiteral("Grüße"), false, QStringLiteral("'Grüße'")},
        {"empty text", QString(QLatin1String("")), false, QStringLiteral("''")},
        {"null", QVariant(), false, QStringLiteral("NULL")},
        {"integer", 42, false, QStringLiteral("42")},
        {"negative", -7, false, QStringLiteral("-7")},
        {"Boolean", true, false, QStringLiteral("1")},
        {"UTC date", utc, false, DateLiteral(QStringLiteral("2024-03-05 09:00:07"))},
        {"zoned date as UTC", berlin, false, DateLiteral(QStringLiteral("2024-03-05 09:00:07"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Db().SqlLiteral(c.value, c.pattern), c.expected);
    }
}

TEST_P(DatabaseTextTest, DatabaseValue) {
    EXPECT_EQ(Db().DatabaseValue(true), QVariant(1));
    EXPECT_EQ(Db().DatabaseValue(false), QVariant(0));
    EXPECT_EQ(Db().DatabaseValue(QStringLiteral("x")), QVariant(QStringLiteral("x")));
    EXPECT_TRUE(Db().DatabaseValue(QVariant()).isNull());
    // On 1 July Berlin is at UTC+2, so 12:30 local becomes 10:30, and the stored value must carry
    // Qt::UTC rather than the zone.
    const QDateTime berlin(QDate(2024, 7, 1), QTime(12, 30), QTimeZone("Europe/Berlin"));
    const QDateTime stored = Db().DatabaseValue(berlin).toDateTime();
    EXPECT_EQ(stored.timeSpec(), Qt::UTC);
    EXPECT_EQ(stored, QDateTime(QDate(2024, 7, 1), QTime(10, 30), Qt::UTC));
}

// The texts work in the statements the component builds from them.
TEST_P(DatabaseTextTest, TextsWorkInStatements) {
    Db().Execute(
        QStringLiteral("INSERT INTO eln_sections(primary_key, collection_key, "
                       "section_type_key, position, name, version_created, "
                       "version_deleted) VALUES(1, 5, 1, 1, 'a', 1, NULL)"));
    Db().Execute(
        QStringLiteral("INSERT INTO eln_sections(primary_key, collection_key, "
                       "section_type_key, position, name, version_created, "
                       "version_deleted) VALUES(2, 5, 1, 2, 'b', 1, 3)"));
    // Counts live sections of collection 5 whose lowered name matches %a: row 1 qualifies, row 2
    // has version_deleted 3 and fails the IS NULL test, so the count is 1. ELN_sections here and
    // eln_sections in the inserts name the same table because unquoted names are case-insensitive
    // on both SQLite and PostgreSQL.
    const QString statement = QStringLiteral("SELECT COUNT(*) FROM ELN_sections ") +
                              Db().TableAlias(QStringLiteral("s1")) + QStringLiteral(" WHERE ") +
                              Db().IsNullTest(QStringLiteral("s1.version_deleted")) +
                              QStringLiteral(" AND s1.collection_key = ") +
                              Db().ParameterMarker(QStringLiteral(":cKey")) +
                              QStringLiteral(" AND ") + Db().LowerCaseFunction() +
                              QStringLiteral("(s1.name) LIKE ") +
                              Db().SqlLiteral(Db().WildcardText(0) + QStringLiteral("a"), true);
    EXPECT_EQ(Db().ParameterQueryValue(statement, {{QStringLiteral(":cKey"), 5}}).toInt(), 1);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(DatabaseTextTest);

}  // namespace
}  // namespace qvsearch::host
