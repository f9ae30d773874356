/*
 * Tests the audit layer of Database. BeginAction records a row in QVA_versions and makes its key
 * the connection's current action. Triggers on the criteria tables then copy each inserted or
 * updated row into the matching QVA_ table under that key, and writes to those tables fail when no
 * action is current. An action belongs to one connection, cannot be begun while another is
 * current, and ends with EndAction or with the rollback of the transaction it was begun in. The
 * upgrade tests install an old schema version or a newer one, then check what EnsureSchema does
 * with it.
 */
#include <QDateTime>

#include "host/db/SchemaInstaller.h"
#include "support/DatabaseTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::host {
namespace {

// One criteria table for the loops below: the columns and values of a first row, and the SET
// clause that changes it. Every row uses section 5 and field 7, which the update and the audit
// query select by.
struct CriteriaTable {
    const char* table;
    const char* insertColumns;
    const char* insertValues;
    const char* update;
};

// One row of each criteria table, and a change of it.
const CriteriaTable kCriteriaTables[] = {
    {"ELN_collection_queries",
     "section_key, field_key, is_name_search, name_comparison, is_owners_name_search, "
     "is_creation_date_search, is_modified_date_search",
     "5, 7, 0, 'is', 0, 0, 0", "name_comparison = 'contains', is_name_search = 1"},
    {"ELN_state_queries", "section_key, field_key, is_search, name_comparison", "5, 7, 0, 'is'",
     "name_comparison = 'contains', is_search = 1"},
    {"ELN_collection_type_queries", "section_key, field_key, is_search, name_comparison",
     "5, 7, 0, 'is'", "name_comparison = 'contains', is_search = 1"},
};

// Maps a criteria table to its audit table by replacing the first four characters with QVA_. For
// example, ELN_state_queries gives QVA_state_queries.
QString AuditTable(const char* table) {
    return QStringLiteral("QVA_") + QString::fromLatin1(table).mid(4);
}

class DatabaseAuditTest : public test::DatabaseTest {};

TEST_P(DatabaseAuditTest, BeginActionRecordsAVersion) {
    // Bounds for the recorded action date, widened by a second each way so the check does not
    // depend on sub-second timing.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const int32_t first = Db().BeginAction(100, 9, QStringLiteral("Criteria of O'Brien"));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    EXPECT_EQ(Db().CurrentAction(), first);
    // A second BeginAction while one is current throws, so actions do not nest.
    EXPECT_THROW(Db().BeginAction(100, 9, QString()), Error);
    Db().EndAction();
    EXPECT_FALSE(Db().CurrentAction().has_value());
    const int32_t second = Db().BeginAction(101, 9, QString());
    Db().EndAction();
    // Action keys increase, so ordering audit rows by action_key gives the order of the actions.
    EXPECT_GT(second, first);

    // Reads back the version row. The apostrophe in the description checks that a quote in the
    // text is stored unchanged.
    const auto rs = Db().OpenRecordset(
        QStringLiteral("SELECT * FROM QVA_versions WHERE primary_key = %1").arg(first), 0, 1, 1);
    ASSERT_FALSE(rs->AtEnd());
    EXPECT_EQ(rs->Field(QStringLiteral("collection_key")).toInt(), 100);
    EXPECT_EQ(rs->Field(QStringLiteral("user_key")).toInt(), 9);
    EXPECT_EQ(rs->Field(QStringLiteral("description")).toString(),
              QStringLiteral("Criteria of O'Brien"));
    EXPECT_EQ(rs->Field(QStringLiteral("annotation_required")).toInt(), 0);
    EXPECT_TRUE(rs->Field(QStringLiteral("transition_type_key")).isNull());
    const QDateTime date = rs->Field(QStringLiteral("action_date")).toDateTime();
    // action_date must come back as a UTC date-time, not as local time.
    EXPECT_EQ(date.timeSpec(), Qt::UTC);
    EXPECT_LE(before, date);
    EXPECT_LE(date, after);
}

TEST_P(DatabaseAuditTest, TriggersWriteEveryVersionWithItsActionKey) {
    for (const CriteriaTable& t : kCriteriaTables) {
        SCOPED_TRACE(t.table);
        // Each write runs in its own action, so its audit row can be told apart by action_key.
        const int32_t inserted = Db().BeginAction(100, 9, QStringLiteral("new"));
        Db().Execute(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                         .arg(QLatin1String(t.table), QLatin1String(t.insertColumns),
                              QLatin1String(t.insertValues)));
        Db().EndAction();
        const int32_t updated = Db().BeginAction(100, 9, QStringLiteral("changed"));
        Db().Execute(QStringLiteral("UPDATE %1 SET %2 WHERE section_key = 5 AND field_key = 7")
                         .arg(QLatin1String(t.table), QLatin1String(t.update)));
        Db().EndAction();

        // The audit table keeps every version. The inserted row and the updated row must both
        // appear, in action order, and nothing else.
        const auto rs = Db().OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE section_key = 5 AND field_key = 7 "
                           "ORDER BY action_key")
                .arg(AuditTable(t.table)),
            0, 1, 1);
        ASSERT_FALSE(rs->AtEnd());
        EXPECT_EQ(rs->Field(QStringLiteral("action_key")).toInt(), inserted);
        EXPECT_EQ(rs->Field(QStringLiteral("name_comparison")).toString(), QStringLiteral("is"));
        rs->MoveNext();
        ASSERT_FALSE(rs->AtEnd());
        EXPECT_EQ(rs->Field(QStringLiteral("action_key")).toInt(), updated);
        EXPECT_EQ(rs->Field(QStringLiteral("name_comparison")).toString(),
                  QStringLiteral("contains"));
        rs->MoveNext();
        EXPECT_TRUE(rs->AtEnd());
    }
}

TEST_P(DatabaseAuditTest, CriteriaWriteOutsideAnActionFails) {
    for (const CriteriaTable& t : kCriteriaTables) {
        SCOPED_TRACE(t.table);
        // Where the write fails, the message must say it needs an action. Either way, the criteria
        // table must stay empty.
        if (const std::optional<Error> error = test::RaisedError([&] {
                Db().Execute(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                 .arg(QLatin1String(t.table), QLatin1String(t.insertColumns),
                                      QLatin1String(t.insertValues)));
            })) {
            EXPECT_TRUE(error->Description().contains(QStringLiteral("inside an action")))
                << error->Description().toStdString();
        }
        EXPECT_EQ(
            Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t.table)))
                .toInt(),
            0);
    }
    // After an action has ended too.
    Db().BeginAction(100, 9, QString());
    Db().EndAction();
    // An ended action no longer counts, so the write fails again.
    EXPECT_THROW(Db().Execute(QStringLiteral("INSERT INTO ELN_state_queries(section_key, "
                                             "field_key, is_search) VALUES(1, 1, 0)")),
                 Error);
}

TEST_P(DatabaseAuditTest, ActionsArePerConnection) {
    // The other connection does not see Db's action, so its write fails while the same write on Db
    // succeeds.
    const std::shared_ptr<Database> other = OpenConnection();
    Db().BeginAction(100, 9, QString());
    EXPECT_THROW(other->Execute(QStringLiteral("INSERT INTO ELN_state_queries(section_key, "
                                               "field_key, is_search) VALUES(1, 1, 0)")),
                 Error);
    Db().Execute(QStringLiteral(
        "INSERT INTO ELN_state_queries(section_key, field_key, is_search) VALUES(1, 1, 0)"));
    Db().EndAction();
}

TEST_P(DatabaseAuditTest, RollbackEndsAnActionBegunInTheTransaction) {
    const QString write = QStringLiteral(
        "INSERT INTO ELN_state_queries(section_key, field_key, is_search) VALUES(1, %1, 0)");
    // Case one: the action begins inside the transaction. Rolling back ends it and also removes
    // its version row, leaving QVA_versions empty.
    Db().BeginTrans();
    Db().BeginAction(100, 9, QString());
    Db().Execute(write.arg(1));
    Db().RollbackTrans();
    EXPECT_FALSE(Db().CurrentAction().has_value());
    EXPECT_THROW(Db().Execute(write.arg(2)), Error);
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM QVA_versions")).toInt(), 0);

    // An action begun before the transaction outlives its rollback, and ended inside one it
    // stays ended.
    const int32_t action = Db().BeginAction(100, 9, QString());
    // Case two: the action outlives the rollback of a transaction begun after it. An EndAction
    // made inside a transaction is not undone when that transaction is rolled back.
    Db().BeginTrans();
    Db().Execute(write.arg(3));
    Db().RollbackTrans();
    EXPECT_EQ(Db().CurrentAction(), action);
    Db().Execute(write.arg(4));
    Db().BeginTrans();
    Db().EndAction();
    Db().RollbackTrans();
    EXPECT_THROW(Db().Execute(write.arg(5)), Error);
    // Writes 3 and 5 leave no audit row: 3 is rolled back and 5 throws. Write 4 remains, under the
    // action's key.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT action_key FROM QVA_state_queries")).toInt(),
              action);
}

class DatabaseUpgradeTest : public test::DatabaseTest {
protected:
    // The database starts with no schema, at version 0, so each test installs the schema version
    // it needs.
    bool WantsSchema() const override { return false; }
};

TEST_P(DatabaseUpgradeTest, OlderSchemaIsUpgradedInPlace) {
    EXPECT_EQ(Db().SchemaVersion(), 0);
    // Installs only version 1, which has no audit triggers.
    SchemaInstaller(Db()).Upgrade(1);
    EXPECT_EQ(Db().SchemaVersion(), 1);
    // Version 1 has no audit triggers: a row goes in without an action.
    Db().Execute(QStringLiteral(
        "INSERT INTO ELN_state_queries(section_key, field_key, is_search) VALUES(1, 1, 0)"));

    // Upgrading keeps the existing row and adds the triggers. The same kind of write now fails
    // outside an action and is audited inside one.
    Db().EnsureSchema();
    EXPECT_EQ(Db().SchemaVersion(), SchemaInstaller::kLatestVersion);
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM ELN_state_queries")).toInt(), 1);
    EXPECT_THROW(Db().Execute(QStringLiteral("UPDATE ELN_state_queries SET is_search = 1")), Error);
    const int32_t action = Db().BeginAction(1, 1, QString());
    Db().Execute(QStringLiteral("UPDATE ELN_state_queries SET is_search = 1"));
    Db().EndAction();
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT action_key FROM QVA_state_queries")).toInt(),
              action);
}

TEST_P(DatabaseUpgradeTest, NewerSchemaIsRefused) {
    Db().EnsureSchema();
    // Marks the schema as newer than kLatestVersion. EnsureSchema must refuse to work with it.
    Db().Execute(QStringLiteral("UPDATE qv_schema_version SET version = 99"));
    EXPECT_THROW(Db().EnsureSchema(), Error);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(DatabaseAuditTest);
QVSEARCH_INSTANTIATE_DATABASE_TEST(DatabaseUpgradeTest);

}  // namespace
}  // namespace qvsearch::host
