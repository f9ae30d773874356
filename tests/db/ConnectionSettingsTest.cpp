/*
 * Checks how ConnectionSettings::FromUrl turns a location text into a backend, a SQLite path or a
 * PostgreSQL conninfo, a schema and a kind, and which texts it refuses. Every field is compared
 * for each case, so a case also fixes what must stay empty for the other backend. The last test
 * checks that a ConnInfo written by ToString parses back to the same values.
 */
#include <gtest/gtest.h>

#include "host/db/ConnInfo.h"
#include "host/db/ConnectionSettings.h"
#include "qvsearch/Error.h"
#include "support/ErrorExpectation.h"
#include "support/QtPrinters.h"

namespace qvsearch::host {
namespace {

TEST(ConnectionSettingsTest, ReadsLocations) {
    // One location text and every field FromUrl must produce from it. Empty strings stand for
    // fields the backend leaves empty, and kind is 1 where the text gives none.
    struct Case {
        const char* url;
        Backend backend;
        const char* sqlitePath;
        const char* connInfo;
        const char* schema;
        int32_t kind;
    };
    // For example, ada@localhost:5433/eln gives user, host, port and dbname in that order, while
    // kind=2 and schema=lab are taken out of the query. Percent escapes are decoded, so %2F gives
    // a socket directory and se%20cret gives a quoted password.
    const Case cases[] = {
        {"notebook.db", Backend::kSqlite, "notebook.db", "", "", 1},
        {"/tmp/a b/notebook.db", Backend::kSqlite, "/tmp/a b/notebook.db", "", "", 1},
        {"sqlite:/tmp/n.db", Backend::kSqlite, "/tmp/n.db", "", "", 1},
        {"sqlite:///tmp/n.db?kind=2", Backend::kSqlite, "/tmp/n.db", "", "", 2},
        {"n.db?kind=1", Backend::kSqlite, "n.db", "", "", 1},
        {"postgresql://ada@localhost:5433/eln?kind=2&schema=lab", Backend::kPostgres, "",
         "user=ada host=localhost port=5433 dbname=eln", "lab", 2},
        {"postgres://%2Ftmp%2Fqvpg.x/qvtest", Backend::kPostgres, "",
         "host=/tmp/qvpg.x dbname=qvtest", "", 1},
        {"postgresql:///eln?host=/tmp/s&sslmode=disable", Backend::kPostgres, "",
         "dbname=eln host=/tmp/s sslmode=disable", "", 1},
        {"postgresql://ada:se%20cret@[::1]:5432/eln", Backend::kPostgres, "",
         "user=ada password='se cret' host=::1 port=5432 dbname=eln", "", 1},
        {"host=/tmp/qvpg.x port=5432 dbname=qvtest user=postgres kind=2", Backend::kPostgres, "",
         "host=/tmp/qvpg.x port=5432 dbname=qvtest user=postgres", "", 2},
        {"host = localhost dbname='my db' schema=s1", Backend::kPostgres, "",
         "host=localhost dbname='my db'", "s1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const ConnectionSettings s = ConnectionSettings::FromUrl(QString::fromUtf8(c.url));
        EXPECT_EQ(s.backend, c.backend);
        EXPECT_EQ(s.sqlitePath, QString::fromUtf8(c.sqlitePath));
        EXPECT_EQ(s.postgresConnInfo, QString::fromUtf8(c.connInfo));
        EXPECT_EQ(s.postgresSchema, QString::fromUtf8(c.schema));
        EXPECT_EQ(s.databaseKind, c.kind);
    }
}

TEST(ConnectionSettingsTest, RefusesUnusableTexts) {
    // Blank text, a kind outside 1 and 2 or not a number, an unterminated quote, a scheme with no
    // path and a key with no value all fail with one number and source.
    for (const char* url : {"", "   ", "n.db?kind=3", "sqlite:n.db?kind=0", "n.db?kind=x&z=1",
                            "postgresql://h/db?kind=7", "host=h kind=-1", "host='unterminated",
                            "sqlite:", "host=h dbname"}) {
        SCOPED_TRACE(url);
        test::ExpectError([&] { ConnectionSettings::FromUrl(QString::fromUtf8(url)); },
                          {.number = Error::kObjectError,
                           .source = QStringLiteral("ConnectionSettings.FromUrl")});
    }
}

TEST(ConnectionSettingsTest, DescriptionHidesThePassword) {
    const ConnectionSettings s =
        ConnectionSettings::FromUrl(QStringLiteral("postgresql://ada:secret@h/eln"));
    // The password must be left out of Describe, while the rest of the conninfo is kept.
    EXPECT_FALSE(s.Describe().contains(QStringLiteral("secret")));
    EXPECT_TRUE(s.Describe().contains(QStringLiteral("dbname=eln")));
}

TEST(ConnInfoTest, QuotesAndEscapesRoundTrip) {
    ConnInfo info;
    // A quote, spaces and a backslash each need quoting or escaping in conninfo text.
    info.Set(QStringLiteral("password"), QStringLiteral("it's a \\ secret"));
    info.Set(QStringLiteral("dbname"), QStringLiteral("eln"));
    const ConnInfo parsed = ConnInfo::Parse(info.ToString());
    EXPECT_EQ(parsed.Value(QStringLiteral("password")), QStringLiteral("it's a \\ secret"));
    EXPECT_EQ(parsed.Value(QStringLiteral("dbname")), QStringLiteral("eln"));
}

}  // namespace
}  // namespace qvsearch::host
