// The real qvsearch program given mutated input: search form files for "qvsearch define" and
// mutated values of the options of its commands. Every run must end by itself (within the time
// limit, never by a signal) with exit code 0, or with 1 or 2 and a "Sorry, ..." message on
// standard error. A "define" that fails leaves every table of the notebook as it was.
//
// The normal run tries kFormInputs form files and kOptionInputs command lines per database;
// QVSEARCH_FUZZ_ITERATIONS=N tries N of each, and a reported input reruns alone with the
// QVSEARCH_FUZZ_SEED and QVSEARCH_FUZZ_INPUT it names:
//   QVSEARCH_FUZZ_ITERATIONS=2000 bin/qvsearch_fuzz_tests --gtest_filter='*CliFuzz*Sqlite_Kind1'

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzInput.h"
#include "host/db/Database.h"
#include "support/DatabaseParam.h"
#include "support/TableSnapshot.h"
#include "support/TestDatabase.h"

namespace qvsearch::fuzz {
namespace {

// Form files tried per database in a normal run.
constexpr int kFormInputs = 75;
// Command lines tried per database in a normal run.
constexpr int kOptionInputs = 75;

// How one run of the program ended. The defaults, not finished and exit code -1, are what a run
// that never started reports.
struct CliRun {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Valid search form files that MutateXml starts from; each input picks one of them.
const std::vector<QByteArray>& ValidForms() {
    static const std::vector<QByteArray> forms = {
        "<searchForm title=\"Approved buffers\" engine=\"CollectionSearchEngine\">"
        "<section name=\"Buffers\" type=\"Search Form\"><joinType value=\"1\"/>"
        "<collectionQuery isNameSearch=\"true\" nameComparison=\"contains\" nameTarget=\"buffer\"/>"
        "<stateQuery isSearch=\"true\" nameComparison=\"is\" targetName=\"Approved\""
        " targetDate=\"2024-06-30 00:00:00\" timeZoneBias=\"-120\"/></section></searchForm>",
        "<searchForm title=\"Two sections\"><section name=\"A\"><collectionQuery"
        " isOwnersNameSearch=\"true\" OwnersNameComparison=\"is\" OwnersNameTarget=\"O'Brien\""
        " isCreationDateSearch=\"true\" creationDateComparison=\"is after\""
        " creationDateTarget=\"2023-01-01 00:00:00\" creationTimeZoneBias=\"0\"/></section>"
        "<section name=\"B\"><collectionTypeQuery isSearch=\"true\" nameComparison=\"starts with\""
        " targetName=\"Ass\"/></section></searchForm>",
        "<searchForm title=\"Protocol sections\" engine=\"SectionSearchEngine\"><section>"
        "<collectionTypeQuery isSearch=\"true\" nameComparison=\"is\" targetName=\"Protocol\"/>"
        "<collectionQuery isModifiedDateSearch=\"true\" modifiedDateComparison=\"is before\""
        " modifiedDateTarget=\"2024-06-30 00:00:00\" modifiedTimeZoneBias=\"-60\"/></section>"
        "</searchForm>",
        "<searchForm title=\"Unannotated\"><section type=\"Unannotated Search\">"
        "<unannotatedQuery/></section></searchForm>",
    };
    return forms;
}

// Command lines whose option values are mutated (never --db and --log: they name files).
const std::vector<QStringList>& ValidCommandLines() {
    // Each entry starts with the command; the other arguments are either option names beginning
    // with "--" or values that may be mutated.
    static const std::vector<QStringList> lines = {
        {"search", "--name", "contains:buffer", "--format", "csv"},
        {"search", "--owner", "is:O'Brien", "--join", "refine-collection", "--limit", "5"},
        {"search", "--state", "is:Approved", "--as-of", "2024-06-30", "--tz", "Europe/Berlin"},
        {"search", "--created", "after:2023-01-01", "--type", "is:Assay", "--join", "add"},
        {"search", "--modified", "before:2024-06-30", "--sections", "--format", "json"},
        {"search", "1", "--format", "table", "--limit", "3", "--join", "remove"},
        {"search", "--name", "e", "--user", "sobrien", "--session", "fuzz"},
        {"search", "--query", "name:buffer AND (state:Approved@2024-06-30 OR created>2024-01-01)",
         "--tz", "+02:00"},
        {"search", "--query", "NOT created=2024-01-01 type:Assay", "--sections", "--join", "add"},
        {"hits", "--limit", "20", "--format", "csv"},
        {"history", "1", "--section", "1"},
        {"history", "1", "--at", "5", "--rerun", "--join", "exclude-section"},
        {"domain", "--field", "1", "--set", "Assay"},
        {"summary", "--user", "alovelace"},
        {"searches", "--session", "other"},
        {"init", "--collections", "20", "--seed", "7"},
        {"session", "--user", "mchen"},
    };
    return lines;
}

class CliFuzzTest : public testing::TestWithParam<test::DatabaseParam> {
protected:
    // Each test gets a fresh store for its backend and kind, initialized by the program itself
    // with 30 collections from seed 11.
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mStore = test::TestDatabase::Create(GetParam().backend, GetParam().kind);
        mUrl = mStore->CommandLineUrl();
        const CliRun init = Run({"init", "--collections", "30", "--seed", "11"});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        // The named session of the runs exists from here on: a run that fails after opening the
        // notebook has still opened it.
        const CliRun searches = Run({"searches"});
        // Running "searches" once before any input means a later failing run cannot be blamed for
        // writing the session row.
        ASSERT_EQ(searches.exitCode, 0) << searches.err.toStdString();
    }
    // The connection is dropped before the fixture's members are destroyed.
    void TearDown() override { mDb.reset(); }

    // The connection opens on first use and is kept for every later table snapshot.
    host::Database& Db() {
        if (!mDb) mDb = mStore->Connect();
        return *mDb;
    }

    CliRun Run(QStringList arguments) {
        // Every run is pointed at the test's store, which is why --db is never among the mutated
        // values.
        arguments << QStringLiteral("--db") << mUrl;
        // The program is expected next to the test binary.
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/qvsearch");
        CliRun run;
        QProcess process;
        // Files the program writes land in the temporary directory, not in the current directory.
        process.setWorkingDirectory(mDir.path());
        process.start(program, arguments);
        if (!process.waitForStarted()) {
            ADD_FAILURE() << "qvsearch did not start: " << process.errorString().toStdString();
            return run;
        }
        // Waits at most InputTimeLimitSeconds seconds.
        run.finished = process.waitForFinished(InputTimeLimitSeconds() * 1000);
        if (!run.finished) {
            // A run past its time is killed and waited for, so that its state and output are read
            // from a finished process.
            process.kill();
            process.waitForFinished();
        }
        run.crashed = process.exitStatus() != QProcess::NormalExit;
        // A run that ended abnormally, including one killed here, gets exit code -1.
        run.exitCode = run.crashed ? -1 : process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // What is wrong with how a run ended ("" when nothing).
    static QString Judge(const CliRun& run) {
        // The timeout is checked first, so a killed run is reported as too slow and not as ended
        // by a signal.
        if (!run.finished) return QStringLiteral("did not finish in time");
        if (run.crashed) return QStringLiteral("ended by a signal");
        if (run.exitCode == 0) return QString();
        // Only exit codes 1 and 2 are accepted as refusals.
        if (run.exitCode != 1 && run.exitCode != 2) {
            return QStringLiteral("exit code %1").arg(run.exitCode);
        }
        // The message may follow other output on standard error, as long as a line begins with
        // "Sorry, ".
        if (!run.err.startsWith(QLatin1String("Sorry, ")) &&
            !run.err.contains(QLatin1String("\nSorry, "))) {
            return QStringLiteral("failed without a \"Sorry, ...\" message");
        }
        return QString();
    }

    static QString Shown(const CliRun& run) {
        // Each stream is cut to 2000 characters to keep failure reports readable.
        return QStringLiteral("exit %1\n--- stdout\n%2\n--- stderr\n%3")
            .arg(run.exitCode)
            .arg(run.out.left(2000), run.err.left(2000));
    }

    QTemporaryDir mDir;
    std::unique_ptr<test::TestDatabase> mStore;
    std::shared_ptr<host::Database> mDb;
    QString mUrl;
};

TEST_P(CliFuzzTest, DefineTakesAFormFileOrSaysWhyNot) {
    const FuzzPlan plan = FuzzPlan::For(kFormInputs, test::DatabaseParamName(GetParam()));
    const char* const target = "forms";
    // All inputs reuse one file.
    const QString file = mDir.filePath(QStringLiteral("form.xml"));
    int defined = 0;
    int refused = 0;
    int faults = 0;
    // The snapshot to compare against is taken lazily, before the first run and again after any
    // successful define, because a define that succeeds writes.
    std::optional<test::TableSnapshot> before;
    // Stops after ten faults so that a broken build does not try every input.
    for (int index = plan.first; index < plan.count && faults < 10; ++index) {
        Mutator mutator(plan.InputSeed(target, index));
        QString description;
        const QByteArray input =
            mutator.MutateXml(mutator.Random().Pick(ValidForms()), description);
        {
            QFile out(file);
            // Truncating removes the tail of a longer earlier input; the block closes the file
            // before the program reads it.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(input);
        }
        if (!before) before = test::TableSnapshot::Take(Db());
        const CliRun run = Run({"define", file});
        QString fault = Judge(run);
        if (run.exitCode == 0) {
            ++defined;
            // A successful define changes the tables, so the next input needs a new snapshot.
            before.reset();
        } else {
            ++refused;
            const test::TableSnapshot after = test::TableSnapshot::Take(Db());
            // When a refusal wrote, the snapshot moves on to the new state so the next input is
            // not blamed for the same writes.
            if (!(after == *before)) {
                fault += QStringLiteral(" failed but wrote:\n") + after.DifferencesFrom(*before);
                before = after;
            }
        }
        if (!fault.isEmpty()) {
            ++faults;
            ADD_FAILURE() << "form input " << index << " (seed " << plan.InputSeed(target, index)
                          << "; " << plan.Rerun(index).toStdString()
                          << ")\n  mutations: " << description.toStdString()
                          << "\n  input: " << fuzz::Shown(input).toStdString() << "\n  "
                          << fault.toStdString() << "\n"
                          << Shown(run).toStdString();
        }
    }
    std::printf("forms: %d defined, %d refused\n", defined, refused);
    // Both outcomes must occur, otherwise the mutations tried only one path.
    EXPECT_GT(defined, 0);
    EXPECT_GT(refused, 0);
}

TEST_P(CliFuzzTest, OptionValuesRunOrAreExplained) {
    const FuzzPlan plan = FuzzPlan::For(kOptionInputs, test::DatabaseParamName(GetParam()));
    const char* const target = "options";
    int succeeded = 0;
    int refused = 0;
    int faults = 0;
    for (int index = plan.first; index < plan.count && faults < 10; ++index) {
        Mutator mutator(plan.InputSeed(target, index));
        QStringList arguments = mutator.Random().Pick(ValidCommandLines());
        QString description;
        // One or two option values (or the positional argument) mutated.
        std::vector<qsizetype> values;
        // Index 0 is the command and is never mutated: for {"hits", "--limit", "20", "--format",
        // "csv"} the candidates are 2 and 4.
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            if (!arguments[i].startsWith(QLatin1String("--"))) values.push_back(i);
        }
        const int64_t changes = mutator.Random().Int(1, 2);
        // One or two mutations are applied; the same value can be picked twice and mutated again.
        for (int64_t change = 0; change < changes && !values.empty(); ++change) {
            const qsizetype at = mutator.Random().Pick(values);
            arguments[at] = mutator.MutateValue(arguments[at], description);
        }
        // One input in ten also gets "--bogus" or "--count" inserted at Index's result plus one,
        // so the command always stays first.
        if (mutator.Random().Chance(10)) {
            arguments.insert(static_cast<qsizetype>(
                                 mutator.Random().Index(static_cast<size_t>(arguments.size()))) +
                                 1,
                             mutator.Random().Chance(50) ? QStringLiteral("--bogus")
                                                         : QStringLiteral("--count"));
            description += QStringLiteral("[option added] ");
        }
        const CliRun run = Run(arguments);
        const QString fault = Judge(run);
        // With QVSEARCH_FUZZ_VERBOSE set, every command line and its error output are printed,
        // including the successful ones.
        if (qEnvironmentVariableIsSet("QVSEARCH_FUZZ_VERBOSE")) {
            std::printf("%s -> %d %s\n", arguments.join(' ').left(300).toUtf8().constData(),
                        run.exitCode, run.err.left(300).toUtf8().constData());
        }
        (run.exitCode == 0 ? succeeded : refused)++;
        if (!fault.isEmpty()) {
            ++faults;
            // Every argument is quoted and cut to 200 characters so the reported command line
            // stays readable.
            QStringList quoted;
            for (const QString& argument : arguments) {
                quoted << QLatin1Char('\'') + argument.left(200) + QLatin1Char('\'');
            }
            ADD_FAILURE() << "options input " << index << " (seed " << plan.InputSeed(target, index)
                          << "; " << plan.Rerun(index).toStdString()
                          << ")\n  mutations: " << description.toStdString() << "\n  qvsearch "
                          << quoted.join(' ').toStdString() << "\n  " << fault.toStdString() << "\n"
                          << Shown(run).toStdString();
        }
    }
    std::printf("options: %d ran, %d refused\n", succeeded, refused);
    // Both outcomes must occur, otherwise the mutations tried only one path.
    EXPECT_GT(succeeded, 0);
    EXPECT_GT(refused, 0);
}

// Runs the suite once for each database parameter, with test names taken from the namer.
INSTANTIATE_TEST_SUITE_P(Db, CliFuzzTest, testing::ValuesIn(test::AllDatabaseParams()),
                         test::DatabaseParamNamer());

}  // namespace
}  // namespace qvsearch::fuzz
