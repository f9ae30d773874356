#include <QString>
#include <QStringList>

#include "host/db/SchemaInstaller.h"
#include "support/DatabaseTest.h"

namespace qvsearch::host {
namespace {

// Users 1 to 4, groups 10 to 12. User 1 is in groups 10 and 11, user 2 in group 10, user 3 in
// group 12 (which has no grant), user 4 in no group.
// Collection 100: granted to user 1 directly and to groups 10 and 11 (user 1 three ways).
// Collection 101: granted to groups 10 and 11 only (user 1 through two groups, no direct grant).
// Collection 102: granted to user 4 directly only. Collection 103 has no grant.
void LoadGrants(Database& database) {
    const QStringList statements = {
        QStringLiteral("INSERT INTO eln_collections(section_set_key, collection_type_key, name, "
                       "owner_key) VALUES (50, 50, 'Experiment', 60), (60, 60, 'Owner', 60), "
                       "(100, 50, 'Buffers', 60), (101, 50, 'Kinetics', 60), "
                       "(102, 50, 'Spectra', 60), (103, 50, 'Unshared', 60)"),
        QStringLiteral("INSERT INTO eln_users(primary_key, login, first_name, last_name) VALUES "
                       "(1, 'ada', 'Ada', 'Lovelace'), (2, 'bob', 'Bob', 'Noyce'), "
                       "(3, 'cy', 'Cy', 'O''Brien'), (4, 'dee', 'Dee', 'Hopper')"),
        QStringLiteral("INSERT INTO eln_groups(primary_key, name) VALUES "
                       "(10, 'Lab'), (11, 'Kinetics'), (12, 'Visitors')"),
        QStringLiteral("INSERT INTO eln_group_members(group_key, user_key) VALUES "
                       "(10, 1), (11, 1), (10, 2), (12, 3)"),
        QStringLiteral("INSERT INTO eln_grants(collection_key, grantee_key) VALUES "
                       "(100, 1), (100, 10), (100, 11), (101, 10), (101, 11), (102, 4)"),
    };
    for (const QString& statement : statements) database.Execute(statement);
}

// The view's rows as "collection:grantee" in order, a pair listed as often as the view holds it.
QString AccessRows(Database& database, const QString& condition = QStringLiteral("1 = 1")) {
    QStringList rows;
    const SqlResult result = database.Run(
        QStringLiteral("SELECT collection_key, grantee_key FROM qvv_collection_access WHERE %1 "
                       "ORDER BY collection_key, grantee_key")
            .arg(condition),
        {}, QStringLiteral("CollectionAccessViewTest"));
    for (const SqlResult::Row& row : result.Rows()) {
        rows << QStringLiteral("%1:%2").arg(row.at(0).toInt()).arg(row.at(1).toInt());
    }
    return rows.join(QLatin1Char(' '));
}

// Who may see what, by definition: the set union of direct grants and grants through groups.
QString UnionRows(Database& database) {
    QStringList rows;
    const SqlResult result = database.Run(
        QStringLiteral("SELECT collection_key, grantee_key FROM eln_grants UNION "
                       "SELECT eln_grants.collection_key, eln_group_members.user_key "
                       "FROM eln_grants, eln_group_members "
                       "WHERE eln_grants.grantee_key = eln_group_members.group_key "
                       "ORDER BY 1, 2"),
        {}, QStringLiteral("CollectionAccessViewTest"));
    for (const SqlResult::Row& row : result.Rows()) {
        rows << QStringLiteral("%1:%2").arg(row.at(0).toInt()).arg(row.at(1).toInt());
    }
    return rows.join(QLatin1Char(' '));
}

QString ViewDefinition(Database& database) {
    return database
        .QueryValue(database.GetBackend() == Backend::kSqlite
                        ? QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND "
                                         "name = 'qvv_collection_access'")
                        : QStringLiteral("SELECT definition FROM pg_views WHERE schemaname = "
                                         "current_schema() AND viewname = "
                                         "'qvv_collection_access'"))
        .toString();
}

class CollectionAccessViewTest : public test::DatabaseTest {};

TEST_P(CollectionAccessViewTest, ListsEveryGranteeOfACollectionOnce) {
    LoadGrants(Db());
    struct Case {
        int32_t grantee;
        const char* rows;
    };
    const Case cases[] = {
        {1, "100:1 101:1"},    // direct and two groups; two groups without a direct grant
        {2, "100:2 101:2"},    // through group 10 only
        {3, ""},               // member of a group without grants
        {4, "102:4"},          // direct only
        {10, "100:10 101:10"}, // a group is a grantee of its own grants
        {12, ""},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.grantee);
        EXPECT_EQ(AccessRows(Db(), QStringLiteral("grantee_key = %1").arg(testCase.grantee)),
                  QString::fromLatin1(testCase.rows));
    }
    EXPECT_EQ(AccessRows(Db()), UnionRows(Db()));
}

TEST_P(CollectionAccessViewTest, ViewAsksPerCollectionAndGrantee) {
    EXPECT_TRUE(ViewDefinition(Db()).contains(QStringLiteral("EXISTS"), Qt::CaseInsensitive))
        << ViewDefinition(Db()).toStdString();
}

class CollectionAccessUpgradeTest : public test::DatabaseTest {
protected:
    bool WantsSchema() const override { return false; }
};

TEST_P(CollectionAccessUpgradeTest, OlderNotebookKeepsItsAccess) {
    SchemaInstaller(Db()).Upgrade(3);
    ASSERT_EQ(Db().SchemaVersion(), 3);
    LoadGrants(Db());
    const QString before = AccessRows(Db());
    EXPECT_EQ(before, UnionRows(Db()));
    EXPECT_FALSE(ViewDefinition(Db()).contains(QStringLiteral("UNION ALL"), Qt::CaseInsensitive));

    Db().EnsureSchema();
    EXPECT_EQ(Db().SchemaVersion(), SchemaInstaller::kLatestVersion);
    EXPECT_TRUE(ViewDefinition(Db()).contains(QStringLiteral("EXISTS"), Qt::CaseInsensitive));
    EXPECT_EQ(AccessRows(Db()), before);
    EXPECT_EQ(AccessRows(Db(), QStringLiteral("grantee_key = 1")), QStringLiteral("100:1 101:1"));
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(CollectionAccessViewTest);
QVSEARCH_INSTANTIATE_DATABASE_TEST(CollectionAccessUpgradeTest);

}  // namespace
}  // namespace qvsearch::host
