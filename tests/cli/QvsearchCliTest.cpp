/*
 * Runs the built qvsearch program as a child process and checks its exit code, standard output and
 * standard error, its log, and what it leaves in the notebook database. Exit code 0 is success, 2
 * a command-line mistake and 1 a failure at run time. Expected results come separately from SQL
 * through SqlKeys and are compared with the keys that CsvKeys reads from --format csv output.
 * QvsearchNotebookTest makes a fresh database for each backend parameter, appends its --db URL to
 * every run and connects on its own only when asked. Hits, sessions and saved lists stay in the
 * database between runs, so tests chain commands and check each step.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <set>
#include <thread>

#include "host/db/Database.h"
#include "support/DatabaseParam.h"
#include "support/TestDatabase.h"

namespace qvsearch::test {
namespace {

using Keys = std::set<int32_t>;

// exitCode stays -1 when the program is missing, or when it does not exit normally: a crash, or a
// kill after the timeout.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// What qvsearch finds of a display.
enum class Display { kOffscreen, kNone };

// Runs the qvsearch program built beside this test program, in workDir, without a terminal;
// with Display::kNone it finds neither a display nor a platform named by QT_QPA_PLATFORM.
CliRun Qvsearch(const QStringList& arguments, const QString& workDir,
                Display display = Display::kOffscreen) {
    // The program is looked up next to the test executable. A missing one is reported as a test
    // failure and leaves exitCode at -1 instead of starting anything.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/qvsearch");
    CliRun run;
    if (!QFileInfo::exists(program)) {
        ADD_FAILURE() << "build the qvsearch program first: " << program.toStdString();
        return run;
    }
    QProcess process;
    process.setWorkingDirectory(workDir);
    // Removing all three variables leaves Qt no display to connect to and no platform named by the
    // environment, which is what the no-display tests rely on.
    if (display == Display::kNone) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    // Ten minutes. On a timeout the process is killed and waited for so it does not outlive the
    // test. A killed process does not exit normally, so exitCode becomes -1.
    if (!process.waitForFinished(600'000)) {
        ADD_FAILURE() << "qvsearch did not finish: " << arguments.join(' ').toStdString();
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Formats a run for failure messages: the exit code, then both streams under their own headings.
std::string Describe(const CliRun& run) {
    return QStringLiteral("exit %1\n--- stdout\n%2\n--- stderr\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err)
        .toStdString();
}

// The collection keys of CSV hits (the first column; the header line skipped).
Keys CsvKeys(const QString& csv) {
    Keys keys;
    // Splitting skips empty parts, so a trailing newline adds no line, and the first line is the
    // header. For "key,name\n5,a\n7,b\n" the keys are {5, 7}. A line whose first field is not a
    // number adds 0.
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) keys.insert(lines[i].section(',', 0, 0).toInt());
    return keys;
}

Keys SqlKeys(host::Database& db, const QString& statement) {
    Keys keys;
    // The key is read from the first column by its name, whatever the statement calls that column.
    // The recordset is closed once read.
    const auto rows = db.OpenRecordset(statement, 0, 1, 1);
    for (; !rows->AtEnd(); rows->MoveNext())
        keys.insert(rows->Field(rows->FieldNames().first()).toInt());
    rows->Close();
    return keys;
}

// Lab collections (the demo search forms are restricted to the lab types).
const QString kLab = QStringLiteral(
    "SELECT section_set_key FROM qvv_collections WHERE collection_type_key IN (SELECT "
    "section_set_key FROM eln_collection_types WHERE name IN ('Experiment', 'Synthesis', "
    "'Assay', 'Protocol'))");

// A command line and what qvsearch must answer.
struct RunCase {
    QStringList arguments;
    int exitCode;
    const char* expected;  // in standard error (standard output for exit code 0)
};

// Each case is traced by its arguments. The expected text is searched for in standard output on
// exit 0 and in standard error otherwise, and any mismatch prints the whole run.
void ExpectRuns(const std::vector<RunCase>& cases, const QString& workDir, Display display) {
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = Qvsearch(c.arguments, workDir, display);
        EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
        EXPECT_TRUE((c.exitCode == 0 ? run.out : run.err).contains(QString::fromUtf8(c.expected)))
            << Describe(run);
    }
}

TEST(QvsearchCliTest, CommandLineMistakesAreExplained) {
    // A fresh empty directory holds no notebook, so a command that needs one fails there with exit
    // 1.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Usage mistakes, bad values and conflicting options exit with 2 and a message starting
    // 'Sorry'. Help and schema output exit with 0. A missing notebook file and an unreachable
    // server exit with 1; the PostgreSQL URL points at port 1 on the loopback address, where the
    // connection is expected to fail. For 'name:a OR', nine characters long, column 10 lies just
    // past the end, so the caret sits under it after the two-space indent.
    const std::vector<RunCase> cases{
        {{"--help"}, 0, "Commands:"},
        {{"search", "--help"}, 0, "--join <TYPE>"},
        {{"help", "history"}, 0, "--rerun"},
        {{}, 2, "Usage: qvsearch <command>"},
        {{"bogus"}, 2, "Sorry, there is no command \"bogus\""},
        {{"summary", "--bogus"}, 2, "Sorry, unknown option 'bogus'."},
        {{"schema", "--backend", "oracle"},
         2,
         "Sorry, --backend wants sqlite or postgresql, not \"oracle\""},
        {{"schema", "--backend", "sqlite"},
         0,
         "INSERT INTO qv_schema_version(version) VALUES(11);"},
        {{"schema", "--backend", "postgresql"},
         0,
         "CREATE OR REPLACE FUNCTION qv_current_action()"},
        {{"init", "--collections", "-5"}, 2, "Sorry, --collections wants a whole number"},
        {{"init", "--seed", "x"}, 2, "Sorry, --seed wants a whole number"},
        {{"search"}, 2, "Sorry, say what to search for"},
        {{"search", "--name", "x", "--join", "sideways"}, 2, "Sorry, --join wants one of"},
        {{"search", "--created", "soon:2024-01-01"}, 2, "Sorry, --created compares with"},
        {{"search", "--state", "Approved", "--as-of", "2024-13-01"},
         2,
         "Sorry, --as-of wants a day"},
        {{"search", "--name", "x", "--tz", "Mars/Olympus"}, 2, "Sorry, --tz wants a time zone"},
        {{"search", "--query", "name:a OR"},
         2,
         "Sorry, the query fails at column 10: a term is missing at the end:\n  name:a OR\n"
         "           ^\n"},
        {{"search", "--query", "NOT owner:Chen"}, 2, "NOT cannot apply to \"owner:Chen\""},
        {{"search", "--query", "x", "--name", "y"}, 2, "Sorry, --query holds all the criteria"},
        {{"search", "Demo", "--query", "x"}, 2, "Sorry, --query holds all the criteria"},
        {{"search", "--name", "x", "--format", "xml"},
         2,
         "Sorry, --format wants table, csv or json"},
        {{"history", "1", "--rerun"}, 2, "Sorry, --rerun goes with --at VERSION"},
        {{"summary", "--db", "missing.db"}, 1, "Sorry, there is no notebook \"missing.db\""},
        {{"summary", "--db", "postgresql://nobody@127.0.0.1:1/none"}, 1, "Sorry, cannot connect"},
    };
    ExpectRuns(cases, dir.path(), Display::kOffscreen);
    // A failed command leaves its details in the log.
    QFile log(dir.filePath(QStringLiteral("qvsearch.log")));
    // The log is written in the working directory and keeps the message and the error number of
    // the failed command.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Message: Sorry, there is no notebook")));
    EXPECT_TRUE(text.contains(QStringLiteral("Number: -2147220991")));
}

// Only a command that draws widgets asks for a display, whatever words its arguments hold; help
// never does.
TEST(QvsearchCliTest, OnlyTheWindowNeedsADisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every run here strips the display variables. gui --bogus still exits 2, so options are
    // checked before the display. Searching for the word gui fails only because the empty
    // directory has no notebook.db.
    const std::vector<RunCase> cases{
        {{"gui", "--help"}, 0, "Usage: qvsearch gui [options] [SEARCH]"},
        {{"help", "gui"}, 0, "--screenshot <FILE>"},
        {{"render", "--help"}, 0, "Usage: qvsearch render"},
        {{"gui"}, 1, "Sorry, qvsearch gui needs a display: set DISPLAY (or QT_QPA_PLATFORM)."},
        {{"gui", "--bogus"}, 2, "Sorry, unknown option 'bogus'."},
        // Not the window: the words are a search's criteria and a notebook's name.
        {{"search", "--name", "gui"}, 1, "Sorry, there is no notebook \"notebook.db\""},
        {{"summary", "--db", "render"}, 1, "Sorry, there is no notebook \"render\""},
    };
    ExpectRuns(cases, dir.path(), Display::kNone);
}

class QvsearchNotebookTest : public testing::TestWithParam<DatabaseParam> {
protected:
    // Each test gets its own store for the parameter's backend and kind. CommandLineUrl is the
    // text that --db receives.
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mStore = TestDatabase::Create(GetParam().backend, GetParam().kind);
        mUrl = mStore->CommandLineUrl();
    }
    // The test's own connection is dropped before the store it points at is destroyed.
    void TearDown() override { mDb.reset(); }

    CliRun Run(QStringList arguments, Display display = Display::kOffscreen) {
        // --db comes after the caller's arguments, so every run uses this test's database and
        // works in its temporary directory.
        arguments << QStringLiteral("--db") << mUrl;
        return Qvsearch(arguments, mDir.path(), display);
    }
    // Runs a command that must succeed.
    CliRun Ok(const QStringList& arguments) {
        // A failure is reported without stopping the test, so the caller still gets the run to
        // inspect.
        const CliRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString() << "\n" << Describe(run);
        return run;
    }
    void Init(int collections = 300) {
        // Creates the notebook with a fixed seed. Tests compute their expectations from the
        // database afterwards and not from constants.
        Ok({"init", "--collections", QString::number(collections), "--seed", "11"});
    }
    host::Database& Db() {
        // Connects on first use and keeps the connection until TearDown.
        if (!mDb) mDb = mStore->Connect();
        return *mDb;
    }

    QTemporaryDir mDir;
    std::unique_ptr<TestDatabase> mStore;
    std::shared_ptr<host::Database> mDb;
    QString mUrl;
};

TEST_P(QvsearchNotebookTest, InitCreatesOnceAndSummaryShowsTheEngineConfiguration) {
    const CliRun init = Ok({"init", "--collections", "120", "--seed", "5"});
    EXPECT_TRUE(init.out.contains(QStringLiteral("Collections")));
    EXPECT_FALSE(init.out.contains(QLatin1Char('\r')));  // no progress bar without a terminal

    // A second init without --force is refused with exit 1. With --force the notebook is replaced,
    // and the count of lab collections equals the new --collections value of 80.
    const CliRun again = Run({"init", "--collections", "120"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("use --force to replace it")));

    Ok({"init", "--collections", "80", "--seed", "5", "--force"});
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM qvv_collections WHERE "
                                             "section_set_key IN (") +
                              kLab + ")")
                  .toInt(),
              80);

    // summary shows the engine configuration both as stored, naming the collection type by key,
    // and as exported, naming it by name.
    const CliRun summary = Ok({"summary"});
    EXPECT_TRUE(summary.out.contains(
        QStringLiteral("stored as   <collectionSearchEngine><targetCollectionType key=\"2\"/>"
                       "</collectionSearchEngine>")))
        << summary.out.toStdString();
    EXPECT_TRUE(summary.out.contains(QStringLiteral(
        "exported as <collectionSearchEngine><targetCollectionType name=\"Experiment\"/>")));
    EXPECT_TRUE(summary.out.contains(QStringLiteral("QVSearchEngine9.SectionSearchEngine")));
}

TEST_P(QvsearchNotebookTest, SearchesCombineWithTheSessionsHitsAcrossCommands) {
    Init();
    // The expectations come from SQL on the same database: lab collections whose names contain
    // 'buffer' in any case, lab collections of the owner named in the query, and all Assay
    // collections.
    const Keys buffers = SqlKeys(Db(), kLab + QStringLiteral(" AND lower(name) LIKE '%buffer%'"));
    const Keys obrien =
        SqlKeys(Db(), kLab + QStringLiteral(" AND owner_key IN (SELECT section_set_key FROM "
                                            "eln_collections WHERE name = 'O''Brien')"));
    const Keys assays =
        SqlKeys(Db(), QStringLiteral("SELECT section_set_key FROM qvv_collections WHERE "
                                     "collection_type_key = (SELECT section_set_key FROM "
                                     "eln_collection_types WHERE name = 'Assay')"));
    // The chain of joins means nothing if the first search finds nothing.
    ASSERT_FALSE(buffers.empty());
    Keys both;
    std::set_intersection(buffers.begin(), buffers.end(), obrien.begin(), obrien.end(),
                          std::inserter(both, both.begin()));
    Keys withAssays = both;
    withAssays.insert(assays.begin(), assays.end());

    struct Step {
        QStringList arguments;
        Keys expected;
    };
    // Each search joins with the hits the previous command left in the session. The first step,
    // without --join, yields exactly its own hits; refine-collection intersects, add unites and
    // remove subtracts. 'is:assay' matches the type named Assay.
    const std::vector<Step> steps{
        {{"search", "--name", "contains:BUFFER"}, buffers},
        {{"search", "--owner", "O'Brien", "--join", "refine-collection"}, both},
        {{"search", "--type", "is:assay", "--join", "add"}, withAssays},
        {{"search", "--type", "Assay", "--join", "remove"}, both},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.arguments.join(' ').toStdString());
        const CliRun run = Ok(step.arguments + QStringList{"--format", "csv"});
        EXPECT_EQ(CsvKeys(run.out), step.expected);
    }
    // The session keeps the last hits for the next command.
    const CliRun hits = Ok({"hits", "--format", "json"});
    const QJsonArray array = QJsonDocument::fromJson(hits.out.toUtf8()).array();
    Keys listed;
    for (const QJsonValue& hit : array) listed.insert(hit.toObject()["collection_key"].toInt());
    EXPECT_EQ(listed, both);
    // --count prints only the number: here the size of the buffer set, whatever the session held
    // before.
    const CliRun counted = Ok({"search", "--name", "buffer", "--count"});
    EXPECT_EQ(counted.out.trimmed().toLongLong(), static_cast<qlonglong>(buffers.size()));
}

// A one-line query finds what the same criteria given as options find, its sections are the OR
// of its ANDs, NOT is the rest of the lab collections, and it combines with the session's hits
// through --join at either level.
TEST_P(QvsearchNotebookTest, OneLineQueryFindsWhatItsCriteriaFind) {
    Init();
    // Runs a search that must succeed and returns its CSV keys. The arguments are taken by value
    // so the format options can be appended.
    const auto keys = [&](QStringList arguments) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        return CsvKeys(Ok(arguments << "--format"
                                    << "csv")
                           .out);
    };
    // Takes its first set by value and returns the union.
    const auto united = [](Keys a, const Keys& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const Keys buffers = keys({"search", "--name", "contains:BUFFER"});
    const Keys assays = keys({"search", "--type", "Assay"});
    // --tz +02:00 puts the start of 2021-01-01 at 2020-12-31 22:00 UTC.
    const Keys early = keys({"search", "--created", "before:2021-01-01", "--tz", "+02:00"});
    const Keys approved = keys({"search", "--state", "starts-with:Appr", "--as-of", "2022-06-30"});
    const Keys lab = SqlKeys(Db(), kLab);
    ASSERT_FALSE(buffers.empty());
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(approved.empty());
    // NOT takes the complement within the lab collections, so late is the lab collections minus
    // early.
    Keys late;
    std::set_difference(lab.begin(), lab.end(), early.begin(), early.end(),
                        std::inserter(late, late.begin()));

    // A bare word searches names as contains does, and name: ignores case. '^=' is starts-with and
    // '@' gives the as-of day. Each query must equal the union of the option searches its terms
    // stand for.
    EXPECT_EQ(keys({"search", "--query", "BUFFER"}), buffers);
    EXPECT_EQ(keys({"search", "--query", "name:buffer OR type=Assay"}), united(buffers, assays));
    EXPECT_EQ(keys({"search", "--query", "state^=Appr@2022-06-30 OR created<2021-01-01", "--tz",
                    "+02:00"}),
              united(approved, early));
    EXPECT_EQ(keys({"search", "--query", "NOT created<2021-01-01", "--tz", "+02:00"}), late);
    // Against the session's hits: the approved ones among the late.
    Keys lateApproved;
    // The previous command left late as the session's hits, and refine-collection keeps the
    // approved among them. 'Approved' is covered by Appr*, so the OR equals the starts-with set.
    std::set_intersection(late.begin(), late.end(), approved.begin(), approved.end(),
                          std::inserter(lateApproved, lateApproved.begin()));
    EXPECT_EQ(keys({"search", "--query", "state:\"Approved\"@2022-06-30 OR state:Appr*", "--join",
                    "refine-collection"}),
              lateApproved);
    // Sections: the same count as the options give.
    const CliRun bySections = Ok({"search", "--query", "(buffer)", "--sections", "--count"});
    const CliRun byOptions = Ok({"search", "--name", "buffer", "--sections", "--count"});
    EXPECT_EQ(bySections.out, byOptions.out);
    EXPECT_GT(bySections.out.trimmed().toInt(), 0);
    // The unannotated search has a level of its own.
    EXPECT_EQ(keys({"search", "--query", "is:unannotated"}), keys({"search", "--unannotated"}));
}

// A collection granted to nobody: a collection search finds it (collection names are visible
// notebook-wide), but no section search shows its sections, not even by adding to the
// collection hit, and a grant withdrawn after a search hides the sections it gave at once.
TEST_P(QvsearchNotebookTest, SectionHitsKeepToTheUsersGrants) {
    Init(60);
    // Takes the lab collection with the smallest key that has sections, renames it to include a
    // backslash and removes every grant on it.
    const QString key =
        Db().QueryValue(QStringLiteral("SELECT MIN(collection_key) FROM qvv_search_sections "
                                       "WHERE collection_key IN (") +
                        kLab + QLatin1Char(')'))
            .toString();
    ASSERT_FALSE(key.isEmpty());
    Db().Execute(QStringLiteral("UPDATE eln_collections SET name = 'Stock back\\slash' WHERE "
                                "section_set_key = ") +
                 key);
    Db().Execute(QStringLiteral("DELETE FROM eln_grants WHERE collection_key = ") + key);
    // hitRows counts the stored section hits. sections is the number of the collection's undeleted
    // sections, the count that a granted search must report.
    const QString hitRows = QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists");
    const QString sections =
        Db().QueryValue(
                QStringLiteral("SELECT COUNT(*) FROM eln_sections WHERE collection_key = ") + key +
                QStringLiteral(" AND version_deleted IS NULL"))
            .toString();

    // The backslash in the criterion is matched as an ordinary character.
    const CliRun collections = Ok({"search", "--name", "contains:back\\slash", "--format", "csv"});
    EXPECT_EQ(CsvKeys(collections.out), Keys{key.toInt()});
    EXPECT_TRUE(collections.err.contains(QStringLiteral("1 collection found")))
        << Describe(collections);
    // Neither adding to the collection hit with a search that matches nothing nor searching the
    // sections directly may show its sections, and no hit row is written.
    for (const QStringList& arguments :
         {QStringList{"search", "--sections", "--name", "contains:zzzz", "--join", "add"},
          QStringList{"search", "--sections", "--name", "contains:back\\slash"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliRun run = Ok(arguments + QStringList{"--format", "csv"});
        EXPECT_EQ(CsvKeys(run.out), Keys{});
        EXPECT_TRUE(run.err.contains(QStringLiteral("0 sections found"))) << Describe(run);
        EXPECT_EQ(Db().QueryValue(hitRows).toInt(), 0);
    }

    // A grant to the user with the smallest key makes the sections visible, and the reported count
    // must equal the undeleted sections.
    Db().Execute(QStringLiteral("INSERT INTO eln_grants(collection_key, grantee_key) SELECT ") +
                 key + QStringLiteral(", MIN(primary_key) FROM eln_users"));
    const CliRun granted =
        Ok({"search", "--sections", "--name", "contains:back\\slash", "--format", "csv"});
    EXPECT_EQ(CsvKeys(granted.out), Keys{key.toInt()});
    EXPECT_TRUE(granted.err.contains(sections + QStringLiteral(" section"))) << Describe(granted);
    // Withdrawing the grant after the search hides the stored hits at once. hits reports 0, yet
    // the rows stay in eln_hit_lists.
    Db().Execute(QStringLiteral("DELETE FROM eln_grants WHERE collection_key = ") + key);
    const CliRun withdrawn = Ok({"hits", "--format", "csv"});
    EXPECT_EQ(CsvKeys(withdrawn.out), Keys{});
    EXPECT_TRUE(withdrawn.err.contains(QStringLiteral("0 hits"))) << Describe(withdrawn);
    EXPECT_EQ(Db().QueryValue(hitRows).toString(), sections);  // hidden, not dropped
}

TEST_P(QvsearchNotebookTest, DaysAreLocalWithTheBiasOfThatDay) {
    Init(40);
    struct Case {
        const char* asOf;
        const char* zone;
        const char* storedUtc;  // the start of the local day
        int bias;               // UTC = local + bias minutes
    };
    // Each stored date is local midnight, converted with the bias in force at that midnight. On
    // 2024-03-31, Berlin is still at UTC+1 at 00:00, so the day starts at 23:00 UTC the day before
    // with bias -60, although summer time begins later that day. On 2024-11-03, New York is still
    // in daylight time at midnight: 04:00 UTC, bias 240.
    const std::vector<Case> cases{
        {"2024-03-31", "Europe/Berlin", "2024-03-30T23:00:00", -60},   // summer time from 02:00
        {"2024-10-27", "Europe/Berlin", "2024-10-26T22:00:00", -120},  // winter time from 03:00
        {"2024-03-10", "America/New_York", "2024-03-10T05:00:00", 300},
        {"2024-11-03", "America/New_York", "2024-11-03T04:00:00", 240},
        {"2024-06-30", "+05:30", "2024-06-29T18:30:00", -330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.asOf, c.zone).toStdString());
        Ok({"search", "--state", "is:Closed", "--as-of", c.asOf, "--tz", c.zone, "--count"});
        // Reads the state criterion of the command-line search, found by its title prefix. The
        // --count run of this case has just written it.
        const auto rows = Db().OpenRecordset(
            QStringLiteral("SELECT target_date, time_zone_bias FROM eln_state_queries WHERE "
                           "section_key IN (SELECT primary_key FROM eln_sections WHERE "
                           "collection_key = (SELECT collection_key FROM eln_searches WHERE "
                           "title LIKE 'Command-line search of %'))"),
            0, 1, 1);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(rows->Field(QStringLiteral("target_date"))
                      .toDateTime()
                      .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")),
                  QLatin1String(c.storedUtc));
        EXPECT_EQ(rows->Field(QStringLiteral("time_zone_bias")).toInt(), c.bias);
        rows->Close();
    }
}

TEST_P(QvsearchNotebookTest, ExplainShowsTheSqlThatRan) {
    Init(60);
    // --explain prints the statements that ran, including the insert into the hit list. The
    // checked literal is the typed 50% between the two wildcards of contains.
    const CliRun run = Ok({"search", "--name", "contains:50%", "--explain", "--format", "table"});
    EXPECT_TRUE(run.out.contains(QStringLiteral("INSERT INTO ELN_hit_lists")))
        << run.out.toStdString();
    // The user's text reached the SQL as a quoted literal.
    EXPECT_TRUE(run.out.contains(QStringLiteral("'%50%%'"))) << run.out.toStdString();
}

TEST_P(QvsearchNotebookTest, SavedHitsBecomeASearchResultsCollection) {
    Init(120);
    const CliRun search = Ok({"search", "--type", "Protocol", "--format", "csv"});
    const Keys hits = CsvKeys(search.out);
    const CliRun save = Ok({"save"});
    // save prints the new collection's key as the first word after 'collection '.
    const QString key = save.out.section(QStringLiteral("collection "), 1).section(' ', 0, 0);
    // The saved collection has the type for saved search results, with one saved hit row per
    // collection found.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT t.name FROM eln_collections c, "
                                             "eln_collection_types t WHERE c.collection_type_key = "
                                             "t.section_set_key AND c.section_set_key = ") +
                              key)
                  .toString(),
              QStringLiteral("Saved Collection Search Results"));
    EXPECT_EQ(SqlKeys(Db(), QStringLiteral("SELECT collection_key FROM eln_saved_hit_lists WHERE "
                                           "saved_section_key IN (SELECT primary_key FROM "
                                           "eln_sections WHERE collection_key = ") +
                                key + ")"),
              hits);
}

TEST_P(QvsearchNotebookTest, SavedListsShowTheirSizeAndLoadBackAsTheHits) {
    Init(120);
    const Keys hits = CsvKeys(Ok({"search", "--type", "Protocol", "--format", "csv"}).out);
    ASSERT_FALSE(hits.empty());
    const QString key =
        Ok({"save"}).out.section(QStringLiteral("collection "), 1).section(' ', 0, 0);
    // A later search replaces the session's hits, so loading must bring the saved ones back.
    Ok({"search", "--type", "Assay"});

    // saved prints one line per list. After spaces are collapsed, the key is the first word, a UTC
    // time follows, and the number of hits is the fifth word.
    const QStringList lines = Ok({"saved"}).out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    const QStringList fields = lines[0].simplified().split(' ');
    EXPECT_EQ(fields.value(0), key);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" UTC ")));
    EXPECT_EQ(fields.value(4), QString::number(hits.size())) << lines[0].toStdString();

    EXPECT_TRUE(
        Ok({"saved", "--load", key})
            .out.startsWith(QStringLiteral("Loaded %1 hits of the collection %2 into session ")
                                .arg(hits.size())
                                .arg(key)));
    EXPECT_EQ(CsvKeys(Ok({"hits", "--format", "csv"}).out), hits);
    // A key that is not a number is a usage mistake, exit 2. Key 1 is a number but names no saved
    // list, exit 1.
    EXPECT_EQ(Run({"saved", "--load", "nope"}).exitCode, 2);
    EXPECT_EQ(Run({"saved", "--load", "1"}).exitCode, 1) << "no saved list";
}

// A saved list is named by the stored search that found its hits, whatever search saves it
// (the command line saves through a search of its own), and keeps the name when loaded back.
TEST_P(QvsearchNotebookTest, SavedListsNameTheStoredSearchThatFoundTheirHits) {
    Init(200);
    // Stored search 1 exists after init. A saved list must name its title together with the
    // version that ran.
    const QString title =
        Db().QueryValue(QStringLiteral("SELECT title FROM eln_searches WHERE primary_key = 1"))
            .toString();
    ASSERT_FALSE(title.isEmpty());
    ASSERT_GT(Ok({"search", "1", "--count"}).out.trimmed().toInt(), 0);
    const QString named = QStringLiteral("found by \"%1\" (version ").arg(title);
    const CliRun save = Ok({"save"});
    EXPECT_TRUE(save.out.contains(named)) << save.out.toStdString();
    const QString key = save.out.section(QStringLiteral("collection "), 1).section(' ', 0, 0);

    // Other hits, found on the command line; the list still names the stored search.
    Ok({"search", "--type", "Assay"});
    const QStringList lines = Ok({"saved"}).out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"%1\" (version ").arg(title)))
        << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("Command-line search")));

    // Loading the list back keeps the name of the stored search that found its hits.
    const CliRun load = Ok({"saved", "--load", key});
    EXPECT_TRUE(load.out.contains(named)) << load.out.toStdString();
    // Saved again from there: the same search names the new list.
    const CliRun again = Ok({"save"});
    EXPECT_TRUE(again.out.contains(named)) << again.out.toStdString();

    // Hits the command line found are named by its own search.
    Ok({"search", "--type", "Assay"});
    EXPECT_TRUE(Ok({"save"}).out.contains(QStringLiteral("found by \"Command-line search of ")));
}

// The criteria of a stored search as a document; the window itself, photographed headless.
TEST_P(QvsearchNotebookTest, RenderWritesTheCriteriaAndGuiPhotographsTheWindow) {
    Init(120);
    // render 1 prints the criteria of stored search 1 as sentences.
    const CliRun text = Ok({"render", "1"});
    EXPECT_TRUE(text.out.contains(QStringLiteral("Owner's Last Name is O'Brien")))
        << Describe(text);
    EXPECT_TRUE(text.out.contains(QStringLiteral("Collection Type Name is Experiment")));
    const QString odt = mDir.filePath(QStringLiteral("criteria.odt"));
    Ok({"render", "1", "--format", "odt", "-o", odt});
    QFile file(odt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(2) == "PK");  // a zip archive
    const CliRun html = Ok({"render", "1", "--format", "html"});
    EXPECT_TRUE(html.out.contains(QStringLiteral("<html")));
    EXPECT_EQ(Run({"render", "1", "--format", "odt"}).exitCode, 2);  // no file to write to
    // pdf is not among the formats, so it is a usage mistake.
    EXPECT_EQ(Run({"render", "1", "--format", "pdf"}).exitCode, 2);
    // An unknown search is a failure at run time, exit 1.
    EXPECT_EQ(Run({"render", "no such search"}).exitCode, 1);

    const QString picture = mDir.filePath(QStringLiteral("window.png"));
    // --run runs the search in the window and --screenshot writes the window as PNG, which is
    // checked by its signature.
    Ok({"gui", "1", "--run", "--screenshot", picture});
    QFile png(picture);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_TRUE(png.read(4) == "\x89PNG");
}

TEST_P(QvsearchNotebookTest, HistoryShowsAndRerunsAPastVersion) {
    Init(200);
    const QString form = mDir.filePath(QStringLiteral("form.xml"));
    // Writes a one-section form whose state criterion names the given state as of the end of
    // 2023-12-31 at UTC+1. Each define stores it as a new version of the same search.
    const auto writeForm = [&form](const char* state) {
        QFile file(form);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            QStringLiteral("<searchForm title=\"Closed or approved\"><section name=\"Only\">"
                           "<stateQuery isSearch=\"true\" nameComparison=\"is\" targetName=\"%1\" "
                           "targetDate=\"2023-12-31 00:00:00\" timeZoneBias=\"-60\"/>"
                           "</section></searchForm>")
                .arg(QLatin1String(state))
                .toUtf8());
    };
    writeForm("Approved");
    Ok({"define", form});
    const Keys approved = CsvKeys(Ok({"search", "Closed or approved", "--format", "csv"}).out);
    writeForm("Closed");
    Ok({"define", form});
    const Keys closed = CsvKeys(Ok({"search", "Closed or approved", "--format", "csv"}).out);
    // The two versions must find different hits, or the rerun check below proves nothing.
    ASSERT_NE(approved, closed);

    // The versions that saved the state criterion, oldest first.
    const QString ofThisSearch = QStringLiteral(
        " section_key IN (SELECT primary_key FROM eln_sections WHERE collection_key = (SELECT "
        "collection_key FROM eln_searches WHERE title = 'Closed or approved'))");
    // SqlKeys returns a sorted set, so saved[0] is the older version's action key.
    const QString versions =
        QStringLiteral("SELECT action_key FROM qva_state_queries WHERE is_search = 1 AND") +
        ofThisSearch;
    const QStringList saved = [&] {
        QStringList list;
        for (const int32_t key : SqlKeys(Db(), versions)) list << QString::number(key);
        return list;
    }();
    ASSERT_EQ(saved.size(), 2);
    const CliRun list = Ok({"history", "Closed or approved"});
    EXPECT_TRUE(list.out.contains(saved[0]) && list.out.contains(saved[1]))
        << list.out.toStdString();

    // The section's own versions, as its fields list them.
    const CliRun section = Ok({"history", "Closed or approved", "--section", "1"});
    // Each version appears on a line that starts with its key right-justified to 7 columns and
    // ends with the field's name, State.
    for (const QString& version : saved) {
        const qsizetype line =
            section.out.indexOf(QStringLiteral("\n") + version.rightJustified(7));
        ASSERT_GE(line, 0) << section.out.toStdString();
        EXPECT_TRUE(section.out.mid(line + 1).section('\n', 0, 0).endsWith(QStringLiteral("State")))
            << section.out.toStdString();
    }
    // The form has a single section, so section 2 fails with exit 1.
    EXPECT_EQ(Run({"history", "Closed or approved", "--section", "2"}).exitCode, 1);
    const CliRun shown = Ok({"history", "Closed or approved", "--at", saved[0]});
    EXPECT_TRUE(shown.out.contains(QStringLiteral("targetName=\"Approved\"")))
        << shown.out.toStdString();
    // --rerun runs the older version and must find what the Approved version found.
    const CliRun rerun =
        Ok({"history", "Closed or approved", "--at", saved[0], "--rerun", "--format", "csv"});
    EXPECT_EQ(CsvKeys(rerun.out), approved);
    // Saved, the hits are those of the version that ran.
    const CliRun save = Ok({"save"});
    EXPECT_TRUE(save.out.contains(
        QStringLiteral("found by \"Closed or approved\" (version %1).").arg(saved[0])))
        << save.out.toStdString();
    // Rerunning the past changes nothing stored.
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT target_name FROM eln_state_queries WHERE") +
                              ofThisSearch)
                  .toString(),
              QStringLiteral("Closed"));
    EXPECT_EQ(Run({"history", "Closed or approved", "--at", "1"}).exitCode, 1);
}

TEST_P(QvsearchNotebookTest, DomainRestrictsEverySearchOfItsColumn) {
    Init(200);
    // domain lists the collection types that each domain column allows.
    const CliRun listed = Ok({"domain"});
    EXPECT_TRUE(listed.out.contains(QStringLiteral("Experiment, Synthesis, Assay, Protocol")));
    // Picks the domain field with the smallest key on the Search Form section type.
    const QString field =
        Db().QueryValue(QStringLiteral("SELECT MIN(f.primary_key) FROM eln_fields f, "
                                       "eln_section_types t WHERE f.section_type_key = "
                                       "t.primary_key AND t.name = 'Search Form' AND "
                                       "f.class_name = 'QVSearchEngine9.CTypeDomainField'"))
            .toString();
    // Restricting the field to Assay limits every name search to Assay collections, so the
    // expectation needs no lab filter.
    const CliRun set = Ok({"domain", "--field", field, "--set", "Assay"});
    EXPECT_TRUE(set.out.contains(QStringLiteral(": Assay"))) << set.out.toStdString();
    const Keys assays = SqlKeys(
        Db(), QStringLiteral("SELECT section_set_key FROM qvv_collections WHERE "
                             "collection_type_key = (SELECT section_set_key FROM "
                             "eln_collection_types WHERE name = 'Assay') AND lower(name) LIKE "
                             "'%e%'"));
    EXPECT_EQ(CsvKeys(Ok({"search", "--name", "e", "--format", "csv"}).out), assays);
    EXPECT_EQ(Run({"domain", "--set", "Assay"}).exitCode, 2);  // two domain columns: which?
    // A type that does not exist is refused at run time, exit 1.
    EXPECT_EQ(Run({"domain", "--field", field, "--set", "Nope"}).exitCode, 1);
}

TEST_P(QvsearchNotebookTest, EndingTheSessionDropsItsHits) {
    Init(60);
    Ok({"search", "--type", "Experiment", "--count"});
    // CSV output has a header line, so more than one newline means at least one hit.
    EXPECT_GT(Ok({"hits", "--format", "csv"}).out.count(QLatin1Char('\n')), 1);
    Ok({"session", "--end"});
    const CliRun after = Ok({"hits", "--format", "csv"});
    EXPECT_EQ(after.out.count(QLatin1Char('\n')), 1);  // the header only
}

TEST_P(QvsearchNotebookTest, DemoCreatesTheNotebookOnceAndRunsTheDemoSearch) {
    // The first demo run creates the notebook and runs search 1. The second finds the notebook and
    // says it is using it.
    const CliRun first = Ok({"demo"});
    EXPECT_TRUE(first.err.contains(QStringLiteral("Creating")));
    EXPECT_TRUE(first.out.contains(QStringLiteral("Running search 1")));
    EXPECT_TRUE(first.err.contains(QStringLiteral("found by \"Approved experiments")));
    const CliRun second = Ok({"demo"});
    EXPECT_FALSE(second.err.contains(QStringLiteral("Creating")));
    EXPECT_TRUE(second.err.contains(QStringLiteral("Using the notebook")));
}

// Several people at once, as a lab works: users in sessions of their own, one user in several
// sessions and one session in two programs, each running its searches while the others run
// theirs. None is refused or fails, and every session ends with the hits of its own searches
// (the shared session with those of whichever search ran last).
TEST_P(QvsearchNotebookTest, SessionsRunningAtOnceNeverFailOrMix) {
    Init(400);
    struct Worker {
        QString user;
        QString session;
    };
    // Two users share the session name lab, one user has three sessions, and the session named
    // shared is used by two threads of one user at once.
    const std::vector<Worker> workers{
        {"alovelace", "lab"}, {"sobrien", "lab"}, {"jmuller", "bench"}, {"mchen", "one"},
        {"mchen", "two"},     {"mchen", "three"}, {"sdarcy", "shared"}, {"sdarcy", "shared"},
    };
    // Each thread writes only its own entry of failures, so no lock is needed. Run is used rather
    // than Ok, and the failures are reported after the join.
    std::vector<QStringList> failures(workers.size());
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers.size(); ++w) {
        threads.emplace_back([&, w]() {
            const QStringList who{"--user", workers[w].user, "--session", workers[w].session,
                                  "--count"};
            // Each round adds the names containing e, then refines to those containing buffer.
            // Every buffer name contains e, so a session that ends with its own refine holds
            // exactly the buffer set.
            for (int round = 0; round < 3; ++round) {
                for (const QStringList& search :
                     {QStringList{"search", "--name", "contains:e", "--join", "add"},
                      QStringList{"search", "--name", "contains:buffer", "--join",
                                  "refine-collection"}}) {
                    const CliRun run = Run(search + who);
                    if (run.exitCode != 0) failures[w] << run.err.trimmed();
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const Keys expected = SqlKeys(Db(), QStringLiteral("SELECT section_set_key FROM "
                                                       "qvv_collections WHERE lower(name) LIKE "
                                                       "'%buffer%'"));
    const Keys withE = SqlKeys(Db(), QStringLiteral("SELECT section_set_key FROM qvv_collections "
                                                    "WHERE lower(name) LIKE '%e%'"));
    ASSERT_FALSE(expected.empty());
    for (size_t w = 0; w < workers.size(); ++w) {
        SCOPED_TRACE((workers[w].user + QLatin1Char('/') + workers[w].session).toStdString());
        EXPECT_TRUE(failures[w].isEmpty()) << failures[w].join('\n').toStdString();
        const Keys hits = CsvKeys(Ok({"hits", "--format", "csv", "--user", workers[w].user,
                                      "--session", workers[w].session})
                                      .out);
        // Two programs write this session, so its last write is either a refine, giving the buffer
        // set, or an add over it, giving the names containing e.
        if (workers[w].session == QLatin1String("shared")) {
            EXPECT_TRUE(hits == expected || hits == withE);
        } else {
            EXPECT_EQ(hits, expected);
        }
    }
}

// Session names and logins are data: quotes, percent signs and other letters are taken as
// they are; an unknown login writes nothing; two users' sessions of one name are two sessions.
TEST_P(QvsearchNotebookTest, AwkwardSessionNamesAndLogins) {
    Init(60);
    const QString sessions = QStringLiteral("SELECT COUNT(*) FROM eln_sessions");
    const int before = Db().QueryValue(sessions).toInt();
    // None of these is a known login: a plain unknown name, a quoted condition, wildcards, and a
    // known login in upper case, so logins match exactly.
    for (const char* login : {"nobody", "alovelace' OR '1'='1", "a%", "sobrien%", "ALOVELACE"}) {
        SCOPED_TRACE(login);
        const CliRun run = Run({"search", "--name", "buffer", "--user", QString::fromUtf8(login)});
        EXPECT_EQ(run.exitCode, 1) << Describe(run);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("Sorry, "))) << Describe(run);
    }
    EXPECT_EQ(Db().QueryValue(sessions).toInt(), before) << "a refused login wrote a session";

    // One session name with a quote, a percent sign, an underscore, a backslash and non-ASCII
    // letters, used by two users.
    const QString awkward = QStringLiteral("O'Brien's 100%_\\ Sitzung für Ünal");
    const CliRun mine = Ok({"search", "--name", "contains:buffer", "--user", "sobrien", "--session",
                            awkward, "--format", "csv"});
    const CliRun theirs = Ok({"search", "--name", "contains:e", "--user", "alovelace", "--session",
                              awkward, "--format", "csv"});
    // The two users found different hits under the same session name, and each user's hits stay
    // their own.
    EXPECT_NE(CsvKeys(mine.out), CsvKeys(theirs.out));
    EXPECT_EQ(
        CsvKeys(Ok({"hits", "--format", "csv", "--user", "sobrien", "--session", awkward}).out),
        CsvKeys(mine.out));
    // Two open sessions carry the name, one for each user.
    EXPECT_EQ(
        Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_sessions WHERE name = ") +
                        Db().SqlLiteral(awkward, false) + QStringLiteral(" AND ended IS NULL"))
            .toInt(),
        2);
}

// Without a display the commands that draw no window run, and a document is drawn offscreen.
TEST_P(QvsearchNotebookTest, CommandsWithoutAWindowRunWithoutADisplay) {
    Init(60);
    // A search for the word gui needs no display, and its result must match SQL.
    const Keys gui = SqlKeys(Db(), kLab + QStringLiteral(" AND lower(name) LIKE '%gui%'"));
    const CliRun search = Run({"search", "--name", "gui", "--format", "csv"}, Display::kNone);
    EXPECT_EQ(search.exitCode, 0) << Describe(search);
    EXPECT_EQ(CsvKeys(search.out), gui);
    const CliRun render = Run({"render", "1"}, Display::kNone);
    EXPECT_EQ(render.exitCode, 0) << Describe(render);
    EXPECT_TRUE(render.out.contains(QStringLiteral("Collection Type Name is Experiment")));
    // gui with --screenshot succeeds without a display, while plain gui without one fails.
    const CliRun picture =
        Run({"gui", "1", "--screenshot", mDir.filePath(QStringLiteral("w.png"))}, Display::kNone);
    EXPECT_EQ(picture.exitCode, 0) << Describe(picture);
}

// One search on the trace of --verbose (every statement, as the database gets it): the program
// connects once, reads the search's form once and counts the hits at most once: not at all
// after a write that told the size of the list it wrote (a replace does), once after one that
// did not (a refine that deletes the hits it does not find again, an add).
TEST_P(QvsearchNotebookTest, OneSearchConnectsOnceAndReadsItsFormOnce) {
    Init(60);
    // The first command-line search makes its form (a section added is a form read again).
    Ok({"search", "--name", "x"});
    // The second value is how often HitList.Count appears in the trace: never after the plain
    // replace, once after a refine and once after an add.
    const std::vector<std::pair<QStringList, int>> searches{
        {{"search", "--name", "contains:buffer", "--count"}, 0},
        {{"search", "--name", "contains:buffer", "--join", "refine-collection", "--format", "csv"},
         1},
        {{"search", "1", "--owner", "O'Brien", "--join", "add", "--format", "json"}, 1},
    };
    const auto occurrences = [](const QString& trace, const char* text) {
        return trace.count(QString::fromLatin1(text));
    };
    for (const auto& [search, counts] : searches) {
        SCOPED_TRACE(search.join(' ').toStdString());
        const CliRun run = Ok(search + QStringList{"--verbose"});
        // Each connection makes its private scratch table.
        EXPECT_EQ(occurrences(run.err, "CREATE TEMP TABLE IF NOT EXISTS eln_hit_lists_2"), 1)
            << run.err.toStdString();
        // The form's sections are read once per run.
        EXPECT_EQ(occurrences(run.err, "SELECT primary_key FROM eln_sections WHERE collection_key"),
                  1)
            << run.err.toStdString();
        EXPECT_EQ(occurrences(run.err, "HitList.Count"), counts) << run.err.toStdString();
    }
}

// Every notebook test runs once per database parameter, named by DatabaseParamNamer.
INSTANTIATE_TEST_SUITE_P(Db, QvsearchNotebookTest, testing::ValuesIn(AllDatabaseParams()),
                         DatabaseParamNamer());

}  // namespace
}  // namespace qvsearch::test
