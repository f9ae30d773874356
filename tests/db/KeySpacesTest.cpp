/*
 * Checks that a notebook installed at schema version 5 and filled with hand-keyed rows survives
 * the upgrade EnsureSchema performs, on each backend. The fixture installs no schema, so
 * Upgrade(5) builds the old tables and the rows go in with explicit keys. After the upgrade, the
 * test reads the session table, HostSession and NextKey to see which sessions stayed open and
 * where new keys begin.
 */
#include <gtest/gtest.h>

#include "host/db/Database.h"
#include "host/db/SchemaInstaller.h"
#include "host/db/WriteTransaction.h"
#include "host/model/HostSession.h"
#include "qvsearch/Error.h"
#include "support/DatabaseTest.h"

namespace qvsearch::host {
namespace {

class KeySpacesUpgradeTest : public test::DatabaseTest {
protected:
    // Returning false leaves the database empty, so the test itself can install version 5 before
    // inserting rows.
    bool WantsSchema() const override { return false; }
};

// A notebook made before keys came from sequences upgrades in place: new keys continue above the
// ones it holds, users and groups share theirs, and of open sessions that share a user and a
// name only the newest stays open.
TEST_P(KeySpacesUpgradeTest, AnOlderNotebookKeepsItsKeysAndOneOpenSessionPerName) {
    SchemaInstaller(Db()).Upgrade(5);
    ASSERT_EQ(Db().SchemaVersion(), 5);
    for (const char* statement : {
             "INSERT INTO eln_users(primary_key, login, first_name, last_name) VALUES"
             " (3, 'ada', 'Ada', 'Lovelace')",
             "INSERT INTO eln_groups(primary_key, name) VALUES (8, 'Chemists')",
             "INSERT INTO eln_sessions(primary_key, user_key, name, started, ended) VALUES"
             " (40, 3, 'lab', '2024-01-01 10:00:00', NULL),"
             " (41, 3, 'lab', '2024-01-02 10:00:00', NULL),"
             " (42, 3, 'other', '2024-01-02 10:00:00', NULL),"
             " (43, 3, NULL, '2024-01-02 10:00:00', NULL),"
             " (44, 3, NULL, '2024-01-02 10:00:00', NULL)",
         }) {
        Db().Execute(QString::fromUtf8(statement));
    }
    Db().EnsureSchema();
    EXPECT_EQ(Db().SchemaVersion(), SchemaInstaller::kLatestVersion);
    // Five sessions were open. Sessions 40 and 41 share user 3 and the name 'lab', so only the
    // newer one, 41, stays open. Session 42 has another name, and 43 and 44 both have no name;
    // these three all stay open, which makes four.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_sessions WHERE ended IS "
                                             "NULL"))
                  .toInt(),
              4);
    EXPECT_FALSE(HostSession::IsEnded(Db(), 41));
    EXPECT_TRUE(HostSession::IsEnded(Db(), 40));

    // Resume finds the still-open 'lab' session 41 instead of starting a new one, and WasResumed
    // reports that.
    const std::shared_ptr<HostSession> resumed =
        HostSession::Resume(Db(), 3, QStringLiteral("lab"));
    EXPECT_EQ(resumed->Key(), 41);
    EXPECT_TRUE(resumed->WasResumed());
    // The new session's key must lie above 44, the highest key inserted by hand, so session keys
    // continue above the existing rows.
    const std::shared_ptr<HostSession> started = HostSession::Start(Db(), 3, QString());
    EXPECT_GT(started->Key(), 44);
    // Session 42 is still open under 'other', so starting another session of that name throws.
    EXPECT_THROW(HostSession::Start(Db(), 3, QStringLiteral("other")), Error)
        << "a second open session of one name";

    WriteTransaction transaction(Db());
    // Users and groups share one key space. Group 8 is the highest key held by either, so the next
    // user key must exceed 8 and not just user 3.
    EXPECT_GT(Db().NextKey(QStringLiteral("eln_users"), QStringLiteral("primary_key")), 8);
    EXPECT_GT(Db().NextKey(QStringLiteral("eln_groups"), QStringLiteral("primary_key")), 8);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(KeySpacesUpgradeTest);

}  // namespace
}  // namespace qvsearch::host
