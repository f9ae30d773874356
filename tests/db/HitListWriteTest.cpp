#include <QStringList>

#include "host/db/SchemaInstaller.h"
#include "support/DatabaseTest.h"

namespace qvsearch::host {
namespace {

const QString kSource = QStringLiteral("HitListWriteTest");
constexpr int32_t kSession = 7;

// Session 7 holds collections 1 and 2 and section 10 of collection 3; session 8 collection 1.
const char* const kRows =
    "INSERT INTO eln_hit_lists(session_key, collection_key, section_key) VALUES"
    " (7, 1, NULL), (7, 2, NULL), (7, 3, 10), (8, 1, NULL)";

// A session's rows as "collection section" lines in list order, "-" for no section.
QString Rows(Database& database, int32_t session) {
    const SqlResult result = database.Run(
        QStringLiteral("SELECT collection_key, section_key FROM eln_hit_lists WHERE session_key ="
                       " %1 ORDER BY collection_key, section_key")
            .arg(session),
        {}, kSource);
    QStringList lines;
    for (const SqlResult::Row& row : result.Rows()) {
        lines << row.at(0).toString() + QLatin1Char(' ') +
                     (row.at(1).isNull() ? QStringLiteral("-") : row.at(1).toString());
    }
    return lines.join(QLatin1Char(','));
}

// A change another connection makes to the hit lists while a write of session 7 computes.
struct ChangeCase {
    const char* name;
    const char* change;
    // Session 7's rows after the write, which moves every row it reads to collection key + 100.
    const char* expected;
    // How often the write runs on SQLite: twice when it must read the session's rows again.
    int sqliteRuns;
};

class HitListWriteTest : public test::DatabaseTest {};

const ChangeCase kChanges[] = {
    {"nothing", "SELECT 1", "101 -,102 -,103 10", 1},
    {"another session gains a row",
     "INSERT INTO eln_hit_lists(session_key, collection_key, section_key) VALUES (8, 9, NULL)",
     "101 -,102 -,103 10", 1},
    {"the session gains a row",
     "INSERT INTO eln_hit_lists(session_key, collection_key, section_key) VALUES (7, 4, NULL)",
     "101 -,102 -,103 10,104 -", 2},
    {"the session loses a row",
     "DELETE FROM eln_hit_lists WHERE session_key = 7 AND collection_key = 2", "101 -,103 10", 2},
    {"a row of the session changes in place",
     "UPDATE eln_hit_lists SET collection_key = 5 WHERE session_key = 7 AND collection_key = 2",
     "101 -,103 10,105 -", 2},
    {"a row of the session is replaced by another",
     "DELETE FROM eln_hit_lists WHERE session_key = 7 AND collection_key = 2;"
     "INSERT INTO eln_hit_lists(session_key, collection_key, section_key) VALUES (7, 6, NULL)",
     "101 -,103 10,106 -", 2},
    {"a row of another session moves into the session",
     "UPDATE eln_hit_lists SET session_key = 7 WHERE session_key = 8", "101 -,101 -,102 -,103 10",
     2},
};

// Whatever another connection did to the session's rows before the write put its rows in place
// is in what the write read, and a change of another session's rows alone does not make a write
// that computed beside the write lock read again.
TEST_P(HitListWriteTest, NoChangeMadeWhileTheWriteComputedIsLost) {
    const std::shared_ptr<Database> other = OpenConnection();
    for (const ChangeCase& c : kChanges) {
        SCOPED_TRACE(c.name);
        Db().Execute(QStringLiteral("DELETE FROM eln_hit_lists"));
        Db().Execute(QString::fromLatin1(kRows));
        int runs = 0;
        Db().WriteHitList(kSession, [&]() {
            if (++runs == 1) {
                for (const QString& statement :
                     QString::fromLatin1(c.change).split(QLatin1Char(';'))) {
                    other->Execute(statement);
                }
            }
            Db().Execute(QStringLiteral(
                "INSERT INTO eln_hit_lists_2(session_key, collection_key, section_key) SELECT "
                "session_key, collection_key + 100, section_key FROM eln_hit_lists WHERE "
                "session_key = 7"));
            Db().Execute(QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = 7"));
            Db().Execute(QStringLiteral(
                "INSERT INTO eln_hit_lists(session_key, collection_key, section_key) SELECT "
                "session_key, collection_key, section_key FROM eln_hit_lists_2"));
            Db().Execute(QStringLiteral("DELETE FROM eln_hit_lists_2"));
        });
        EXPECT_EQ(Rows(Db(), kSession), QString::fromLatin1(c.expected));
        EXPECT_EQ(runs, GetBackend() == Backend::kSqlite ? c.sqliteRuns : 1);
    }
}

class HitListUpgradeTest : public test::DatabaseTest {
protected:
    bool WantsSchema() const override { return false; }
};

// The upgrade keeps every hit-list row; on SQLite the rows get keys, and a row updated
// afterwards a key above every key given before.
TEST_P(HitListUpgradeTest, UpgradeKeepsTheRows) {
    SchemaInstaller(Db()).Upgrade(9);
    Db().Execute(QString::fromLatin1(kRows));
    Db().EnsureSchema();
    ASSERT_EQ(Db().SchemaVersion(), SchemaInstaller::kLatestVersion);
    EXPECT_EQ(Rows(Db(), 7), QStringLiteral("1 -,2 -,3 10"));
    EXPECT_EQ(Rows(Db(), 8), QStringLiteral("1 -"));
    if (GetBackend() != Backend::kSqlite) return;
    const auto highest = [&]() {
        return Db().QueryValue(QStringLiteral("SELECT MAX(hit_key) FROM eln_hit_lists")).toInt();
    };
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(DISTINCT hit_key) FROM eln_hit_lists"))
                  .toInt(),
              4);
    const int before = highest();
    Db().Execute(
        QStringLiteral("UPDATE eln_hit_lists SET section_key = 11 WHERE section_key = 10"));
    EXPECT_EQ(Rows(Db(), 7), QStringLiteral("1 -,2 -,3 11"));
    EXPECT_GT(Db().QueryValue(QStringLiteral("SELECT hit_key FROM eln_hit_lists WHERE section_key "
                                             "= 11"))
                  .toInt(),
              before);
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists")).toInt(), 4);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(HitListWriteTest);
QVSEARCH_INSTANTIATE_DATABASE_TEST(HitListUpgradeTest);

}  // namespace
}  // namespace qvsearch::host
