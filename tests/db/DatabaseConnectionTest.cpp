/*
 * Tests one Database connection, and how several connections to the same notebook interact, on
 * each backend the test is instantiated for. It covers the per-connection scratch hit list against
 * the shared one, write locking between connections, and explicit transactions. It also covers
 * named parameters, key allocation, statements that are run again, and how native errors are
 * reported. Other tests check what Open refuses: a bad kind, an unreachable database and a missing
 * Unicode case folding. Where SQLite and PostgreSQL differ, a test branches on GetBackend or
 * IsPostgres and checks what each backend does.
 */
#include <QCoreApplication>

#include "host/db/SqlCommand.h"
#include "support/DatabaseTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::host {
namespace {

class DatabaseConnectionTest : public test::DatabaseTest {
protected:
    // Counts a table's rows through the given connection, so one table can be compared as two
    // connections see it.
    static int Count(Database& db, const QString& table) {
        return db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
};

TEST_P(DatabaseConnectionTest, ScratchHitListIsPrivateToEachConnection) {
    const std::shared_ptr<Database> other = OpenConnection();
    // A search fills the scratch table inside its transaction. SQLite has one write transaction
    // at a time; there the other connection writes its own table outside one.
    const bool bothInTransactions = GetBackend() == Backend::kPostgres;
    Db().BeginTrans();
    if (bothInTransactions) other->BeginTrans();
    Db().Execute(
        QStringLiteral("INSERT INTO ELN_hit_lists_2(session_key, collection_key, "
                       "section_key) VALUES(1, 10, NULL)"));
    other->Execute(
        QStringLiteral("INSERT INTO ELN_hit_lists_2(session_key, collection_key, "
                       "section_key) VALUES(2, 20, NULL)"));
    other->Execute(
        QStringLiteral("INSERT INTO ELN_hit_lists_2(session_key, collection_key, "
                       "section_key) VALUES(2, 21, NULL)"));
    // Each connection sees only its own scratch rows: one for Db and two for other. Db deleting
    // all of its rows leaves the other's two in place.
    EXPECT_EQ(Count(Db(), QStringLiteral("ELN_hit_lists_2")), 1);
    EXPECT_EQ(Count(*other, QStringLiteral("ELN_hit_lists_2")), 2);
    Db().Execute(QStringLiteral("DELETE FROM ELN_hit_lists_2"));
    EXPECT_EQ(Count(*other, QStringLiteral("ELN_hit_lists_2")), 2);
    Db().CommitTrans();
    if (bothInTransactions) other->CommitTrans();
    if (GetBackend() == Backend::kPostgres) {
        // Emptied by truncation at commit: no dead rows stay behind for later statements to read
        // (PostgreSQL never vacuums a temporary table).
        EXPECT_EQ(other->QueryValue(QStringLiteral("SELECT pg_relation_size('eln_hit_lists_2')"))
                      .toLongLong(),
                  0);
    }
    // The shared hit list is shared.
    Db().Execute(
        QStringLiteral("INSERT INTO ELN_hit_lists(session_key, collection_key, "
                       "section_key) VALUES(1, 10, NULL)"));
    // A row Db writes to the shared table outside a transaction is seen at once by the other
    // connection.
    EXPECT_EQ(Count(*other, QStringLiteral("ELN_hit_lists")), 1);
}

// Writers of one notebook: on SQLite a transaction takes the write lock when it begins, readers
// go on beside it (WAL), and a second writer waits for the busy timeout, then says plainly that
// the notebook is busy; PostgreSQL lets both write at once.
TEST_P(DatabaseConnectionTest, ASecondWriterWaitsAndReadersGoOn) {
    // A short busy timeout makes the second writer give up after 0.2 seconds, a value the expected
    // message repeats.
    ConnectionSettings impatient = Settings();
    impatient.busyTimeoutMs = 200;
    const std::shared_ptr<Database> other = Database::Open(impatient);
    if (GetBackend() == Backend::kSqlite) {
        EXPECT_EQ(Db().QueryValue(QStringLiteral("PRAGMA journal_mode")).toString(),
                  QStringLiteral("wal"));
    }
    // Db holds an uncommitted insert, and the other connection reads no row of it.
    Db().BeginTrans();
    Db().Execute(QStringLiteral("INSERT INTO eln_groups(primary_key, name) VALUES(1, 'g')"));
    EXPECT_EQ(other->QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_groups")).toInt(), 0);
    if (GetBackend() == Backend::kSqlite) {
        // On SQLite, BeginTrans on the second connection waits for the write lock held by Db. It
        // then fails with the busy message and SQLite's code 5, and leaves that connection outside
        // any transaction.
        test::ExpectError([&] { other->BeginTrans(); },
                          {.description = QStringLiteral(
                               "[5] the notebook is busy: another program has been writing "
                               "to it for more than 0.2 seconds (database is locked); try "
                               "again when it has finished")});
        EXPECT_FALSE(other->InTransaction());
    } else {
        other->BeginTrans();
        other->Execute(QStringLiteral("INSERT INTO eln_groups(primary_key, name) VALUES(2, 'h')"));
        other->CommitTrans();
    }
    Db().CommitTrans();
    // Once Db commits, the lock is free and the other connection can write. Rows 1 and 3 exist on
    // both backends, and row 2 also exists on PostgreSQL, so the count is checked as at least two.
    other->BeginTrans();
    other->Execute(QStringLiteral("INSERT INTO eln_groups(primary_key, name) VALUES(3, 'i')"));
    other->CommitTrans();
    EXPECT_GE(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_groups")).toInt(), 2);
}

TEST_P(DatabaseConnectionTest, TransactionsCommitAndRollBack) {
    const std::shared_ptr<Database> other = OpenConnection();
    const QString insert =
        QStringLiteral("INSERT INTO eln_groups(primary_key, name) VALUES(%1, 'g%1')");
    EXPECT_FALSE(Db().InTransaction());
    // A transaction begun through the underlying connection is seen by InTransaction, and Database
    // refuses to begin a second one.
    Db().Connection()->BeginTrans();
    EXPECT_TRUE(Db().InTransaction());
    EXPECT_THROW(Db().BeginTrans(), Error);
    Db().Execute(insert.arg(1));
    // The rollback discards row 1, so the table is empty.
    Db().RollbackTrans();
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Count(Db(), QStringLiteral("eln_groups")), 0);

    Db().BeginTrans();
    Db().Execute(insert.arg(2));
    Db().CommitTrans();
    EXPECT_EQ(Count(*other, QStringLiteral("eln_groups")), 1);
    // With no transaction open, commit and rollback both throw.
    EXPECT_THROW(Db().CommitTrans(), Error);
    EXPECT_THROW(Db().RollbackTrans(), Error);
}

TEST_P(DatabaseConnectionTest, CommandBindsParametersByName) {
    const std::shared_ptr<IQVCommand> command = Db().NewCommand();
    EXPECT_EQ(command->TypeName(), QStringLiteral("Command"));
    command->SetActiveConnection(Db().Connection());
    command->SetCommandType(1);
    // The integer is given as the text "12" and converted. Text that is not a number is refused
    // when it is added, as the end of the test shows.
    command->AddParameter(QStringLiteral(":key"), kParamInteger, 0, QStringLiteral("12"));
    command->AddParameter(QStringLiteral(":flag"), kParamBoolean, 0, true);
    // The date is given in UTC and must come back as the same UTC date-time.
    command->AddParameter(QStringLiteral(":when"), kParamDate, 8,
                          QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // The text holds a quote and the LIKE wildcards % and _, which must be stored as they are.
    command->AddParameter(QStringLiteral(":text"), kParamWideText, 7, QStringLiteral("it's %_"));
    command->SetCommandText(QStringLiteral(
        "INSERT INTO qva_versions(primary_key, collection_key, action_date, user_key, "
        "annotation_required, annotation) VALUES(:key, 1, :when, 2, :flag, :text)"));
    // Setting the command text leaves the four parameters added by name.
    EXPECT_EQ(command->ParameterCount(), 4);
    Db().ExecuteCommand(*command);

    const auto rs = Db().OpenRecordset(QStringLiteral("SELECT * FROM qva_versions"), 0, 1, 1);
    ASSERT_FALSE(rs->AtEnd());
    EXPECT_EQ(rs->Field(QStringLiteral("primary_key")).toInt(), 12);
    EXPECT_EQ(rs->Field(QStringLiteral("annotation_required")).toInt(), 1);
    EXPECT_EQ(rs->Field(QStringLiteral("action_date")).toDateTime(),
              QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(rs->Field(QStringLiteral("annotation")).toString(), QStringLiteral("it's %_"));
    EXPECT_TRUE(rs->Field(QStringLiteral("transition_type_key")).isNull());
    EXPECT_THROW(
        command->AddParameter(QStringLiteral(":bad"), kParamInteger, 0, QStringLiteral("twelve")),
        Error);
}

TEST_P(DatabaseConnectionTest, QueryValues) {
    // QueryValue on an empty result gives a null value, not an error.
    EXPECT_TRUE(Db().QueryValue(QStringLiteral("SELECT primary_key FROM eln_users")).isNull());
    Db().Execute(QStringLiteral("INSERT INTO eln_users(primary_key, login, first_name, last_name) "
                                "VALUES(:k, :l, 'f', 'l')"),
                 {{QStringLiteral(":k"), 3}, {QStringLiteral(":l"), QStringLiteral("x")}});
    // The key is bound as the text "3" and still finds the row stored with key 3.
    EXPECT_EQ(Db().ParameterQueryValue(
                      QStringLiteral("SELECT login FROM eln_users WHERE primary_key = :k"),
                      {{QStringLiteral(":k"), QStringLiteral("3")}})
                  .toString(),
              QStringLiteral("x"));
    // Keys are taken inside the transaction that inserts them; users and groups share theirs.
    EXPECT_THROW(Db().NextKey(QStringLiteral("eln_users"), QStringLiteral("primary_key")), Error)
        << "outside a transaction";
    // After user 3 the next user key is 4. Users and groups share keys, so the next group key must
    // lie above 3. The rollback then undoes the transaction in which both keys were taken.
    Db().BeginTrans();
    const int32_t user = Db().NextKey(QStringLiteral("eln_users"), QStringLiteral("primary_key"));
    EXPECT_EQ(user, 4);
    EXPECT_GT(Db().NextKey(QStringLiteral("eln_groups"), QStringLiteral("primary_key")), 3);
    Db().RollbackTrans();
    // A table name that is not a plain identifier is refused with an error.
    EXPECT_THROW(Db().NextKey(QStringLiteral("eln_users; DROP TABLE x"), QStringLiteral("k")),
                 Error);
}

// Statements run again are kept prepared: a rerun sees only its own values, a statement read
// only in part leaves nothing open that would keep another connection from writing, and a
// schema change between two runs of the same text is seen.
TEST_P(DatabaseConnectionTest, StatementsRunAgainSeeTheirOwnValuesAndTheCurrentSchema) {
    Db().Execute(QStringLiteral("CREATE TABLE qv_kept (a INTEGER, b INTEGER)"));
    Db().Execute(QStringLiteral("INSERT INTO qv_kept VALUES (1, 10), (2, 20), (3, NULL)"));
    // One statement text is run with different parameter sets, so each run reuses the statement
    // kept prepared.
    const QString select = QStringLiteral("SELECT a FROM qv_kept WHERE a >= :from OR b = :b");
    const auto first = [&](const Params& params) {
        return Db().ParameterQueryValue(select, params);
    };
    // With a >= 2 or b = 10, rows 1, 2 and 3 all match, and the value read is 1.
    EXPECT_EQ(first({{QStringLiteral(":from"), 2}, {QStringLiteral(":b"), 10}}).toInt(), 1);
    // :b left out binds NULL, not the 10 of the run before.
    EXPECT_EQ(first({{QStringLiteral(":from"), 2}}).toInt(), 2);
    // No a is 9 or more and :b binds NULL, so no row matches and the value is null.
    EXPECT_TRUE(first({{QStringLiteral(":from"), 9}}).isNull());

    // The first row of three was read: another connection still writes and commits.
    const std::shared_ptr<Database> other = OpenConnection();
    // Only one of three matching rows is read. The other connection must still be able to write
    // and commit after it.
    EXPECT_EQ(first({{QStringLiteral(":from"), 1}}).toInt(), 1);
    other->BeginTrans();
    other->Execute(QStringLiteral("INSERT INTO qv_kept VALUES (4, 40)"));
    other->CommitTrans();
    Db().BeginTrans();
    // Inside Db's transaction the rerun sees row 4, committed by the other connection.
    EXPECT_EQ(first({{QStringLiteral(":from"), 4}}).toInt(), 4);
    Db().Execute(QStringLiteral("DELETE FROM qv_kept WHERE a = :a"), {{QStringLiteral(":a"), 4}});
    Db().CommitTrans();

    // Replaces the table with one whose column a is text. The rerun of the same text must use the
    // new schema: 'x' >= 'a', so it returns x.
    Db().Execute(QStringLiteral("DROP TABLE qv_kept"));
    Db().Execute(QStringLiteral("CREATE TABLE qv_kept (a VARCHAR(8), b INTEGER)"));
    Db().Execute(QStringLiteral("INSERT INTO qv_kept VALUES ('x', 10)"));
    EXPECT_EQ(Db().ParameterQueryValue(QStringLiteral("SELECT a FROM qv_kept WHERE b = :b"),
                                       {{QStringLiteral(":b"), 10}})
                  .toString(),
              QStringLiteral("x"));
    EXPECT_EQ(first({{QStringLiteral(":from"), QStringLiteral("a")}}).toString(),
              QStringLiteral("x"));
}

TEST_P(DatabaseConnectionTest, ErrorsCarryTheNativeCode) {
    // A missing table must give kObjectError from Database.Execute, with a one-line description
    // that starts with the native code: 42P01 on PostgreSQL, 1 on SQLite.
    if (const std::optional<Error> error = test::RaisedError(
            [&] { Db().Execute(QStringLiteral("SELECT * FROM no_such_table")); })) {
        EXPECT_EQ(error->Number(), Error::kObjectError);
        EXPECT_EQ(error->Source(), QStringLiteral("Database.Execute"));
        EXPECT_TRUE(error->Description().contains(QStringLiteral("no_such_table")))
            << error->Description().toStdString();
        EXPECT_FALSE(error->Description().contains(QLatin1Char('\n')))
            << error->Description().toStdString();
        EXPECT_TRUE(error->Description().startsWith(IsPostgres() ? QStringLiteral("[42P01]")
                                                                 : QStringLiteral("[1]")))
            << error->Description().toStdString();
    }
    // A syntax error also throws, and the next query still works.
    EXPECT_THROW(Db().QueryValue(QStringLiteral("SELEC 1")), Error);
    // The connection is still usable after a failed statement.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_users")).toInt(), 0);
}

TEST_P(DatabaseConnectionTest, KindOtherThanOneOrTwoIsRefused) {
    // Kinds 0, 3 and -1 are each refused at Open with a message naming the kind. The settings' own
    // kind opens and is reported back.
    for (const int32_t kind : {0, 3, -1}) {
        SCOPED_TRACE(kind);
        ConnectionSettings settings = Settings();
        settings.databaseKind = kind;
        if (const std::optional<Error> error =
                test::RaisedError([&] { Database::Open(settings); })) {
            EXPECT_EQ(error->Number(), Error::kObjectError);
            EXPECT_TRUE(error->Description().contains(QStringLiteral("kind")));
        }
    }
    EXPECT_EQ(Database::Open(Settings())->DatabaseKind(), Kind());
}

TEST_P(DatabaseConnectionTest, UnreachableDatabaseIsAClearError) {
    ConnectionSettings settings = Settings();
    // On PostgreSQL the socket directory does not exist; on SQLite the file is missing and
    // mustExist is set. Each must fail in Open with its own message.
    if (IsPostgres()) {
        settings.postgresConnInfo = QStringLiteral("host=/nonexistent/qvsearch port=5432 dbname=x");
    } else {
        settings.sqlitePath += QStringLiteral(".missing");
        settings.mustExist = true;
    }
    if (const std::optional<Error> error = test::RaisedError([&] { Database::Open(settings); })) {
        EXPECT_EQ(error->Source(), QStringLiteral("Database.Open"));
        EXPECT_TRUE(error->Description().contains(IsPostgres() ? QStringLiteral("cannot connect")
                                                               : QStringLiteral("not found")))
            << error->Description().toStdString();
    }
}

// Every connection lowers Unicode; a PostgreSQL database whose ctype does not is refused.
TEST_P(DatabaseConnectionTest, ConnectionsNeedUnicodeLower) {
    // A new connection must lower non-ASCII capitals too.
    EXPECT_EQ(OpenConnection()->QueryValue(QStringLiteral("SELECT LOWER('ÄÖÜ')")).toString(),
              QStringLiteral("äöü"));
    // Only PostgreSQL can hold a database whose ctype C does not fold Unicode case. The database
    // is named by process id so that concurrent runs do not share it, and Open must refuse it.
    if (!IsPostgres()) return;
    const QString name = QStringLiteral("qvt_ctype_c_%1").arg(QCoreApplication::applicationPid());
    Db().ExecuteNative(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), QString());
    Db().ExecuteNative(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                      "LC_COLLATE 'C' LC_CTYPE 'C'")
                           .arg(name),
                       QString());
    ConnectionSettings settings = Settings();
    // Appends the new database as dbname to the test's conninfo.
    settings.postgresConnInfo += QStringLiteral(" dbname=") + name;
    if (const std::optional<Error> error = test::RaisedError([&] { Database::Open(settings); })) {
        EXPECT_TRUE(error->Description().contains(QStringLiteral("does not fold Unicode case")))
            << error->Description().toStdString();
    }
    // Drops the database so it does not outlast the test.
    Db().ExecuteNative(QStringLiteral("DROP DATABASE %1").arg(name), QString());
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(DatabaseConnectionTest);

}  // namespace
}  // namespace qvsearch::host
