/*
 * Checks the product's searches against the oracle model on generated notebooks. Each notebook
 * comes from a seed and is written into a database together with its form layouts. Sessions of the
 * notebook's users are then opened, and each session is driven by a SequenceRunner whose steps are
 * interleaved with another session's. Any problem a step returns is counted by Report. The order
 * is fixed: WriteNotebook first, then OpenSession, which creates a login's searches on its first
 * use and reuses them afterwards. The counters run across every notebook of a test and are checked
 * at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "host/model/Notebook.h"
#include "oracle/NotebookGenerator.h"
#include "oracle/NotebookWriter.h"
#include "oracle/ProductDriver.h"
#include "oracle/SearchStepGenerator.h"
#include "oracle/SequenceRunner.h"
#include "support/DatabaseTest.h"

namespace qvsearch::oracle {
namespace {

// The normal run: one notebook, four sequences in two pairs of sessions whose steps alternate.
// QVSEARCH_ORACLE_SOAK=N runs N sequences instead, a fresh notebook for every
// kSequencesPerNotebook of them; QVSEARCH_ORACLE_SEED moves the seeds.
constexpr int kSequencesPerNotebook = 8;
// Each runner is stepped exactly this many times, and ProductAgreesWithTheModel expects mSteps to
// equal sequences times this number, so every runner must report each of its steps as run.
constexpr int kStepsPerSequence = 6;
// The default number of mismatches that become gtest failures; QVSEARCH_ORACLE_REPORTS overrides
// it. Mismatches past the cap are still counted and reach the final EXPECT_EQ.
constexpr int kReportedMismatches = 8;

// An unset or non-numeric variable leaves ok false and gives fallback. A variable explicitly set
// to 0 yields 0, which is how the soak count of 0 means "not soaking".
int EnvironmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

class OracleTest : public test::DatabaseTest {
protected:
    // The notebook of seed, written into a database, with its form layouts.
    struct Setup {
        Notebook generated;
        std::vector<FormLayout> layouts;
    };
    static Setup WriteNotebook(host::Database& database, uint64_t seed);

    // One open session of a user of the notebook, with that user's searches (made on first
    // use, since form sections are locked by the session that edits them).
    struct Session {
        std::unique_ptr<host::Notebook> notebook;
        std::unique_ptr<ProductDriver> driver;
    };
    // accessMode 2: the component reads the database itself; any other: the fields make their
    // cells from the host's "getData" replies.
    Session OpenSession(const host::ConnectionSettings& settings, const Setup& setup,
                        const QString& login, int32_t accessMode = 2);

    void RunNotebook(host::Database& database, const host::ConnectionSettings& settings,
                     uint64_t seed, int sequences);
    void Report(const std::optional<QString>& problem);

    // These keys belong to the database of the current notebook, so RunNotebook clears them before
    // every new notebook.
    std::map<QString, std::vector<int32_t>> mSearches;  // by login, for the current notebook
    // mSteps, mMismatches and mFailuresExpected add up over every notebook and sequence of one
    // test and are only checked when the test ends.
    int mSteps = 0;
    int mMismatches = 0;
    int mFailuresExpected = 0;
};

OracleTest::Setup OracleTest::WriteNotebook(host::Database& database, uint64_t seed) {
    Setup setup;
    // The second argument is 40 plus seed mod 41, so it lies in 40 through 80; for example, seed 1
    // gives 41.
    setup.generated = NotebookGenerator(seed, 40 + static_cast<int>(seed % 41)).Generate();
    // The layouts get their own seed stream, derived from the notebook seed; seed 1 gives 7920.
    setup.layouts = SearchStepGenerator(seed * 7919 + 1, setup.generated).Layouts();
    NotebookWriter(database).Write(setup.generated, setup.layouts);
    return setup;
}

OracleTest::Session OracleTest::OpenSession(const host::ConnectionSettings& settings,
                                            const Setup& setup, const QString& login,
                                            int32_t accessMode) {
    host::Notebook::Options options;
    options.login = login;
    options.accessMode = accessMode;
    Session session;
    session.notebook = host::Notebook::Open(settings, options);
    // Only the first session of a login creates searches, two per layout, in SearchIndex order.
    // Every later session of that login gets a copy of the same keys.
    auto searches = mSearches.find(login);
    if (searches == mSearches.end()) {
        searches =
            mSearches
                .emplace(login, ProductDriver::CreateSearches(
                                    *session.notebook, static_cast<int32_t>(setup.layouts.size())))
                .first;
    }
    session.driver = std::make_unique<ProductDriver>(*session.notebook, searches->second);
    return session;
}

void OracleTest::Report(const std::optional<QString>& problem) {
    // An empty problem means the step agreed with the model.
    if (!problem) return;
    ++mMismatches;
    // The cap is read from the environment on every mismatch; the count itself is never capped.
    if (mMismatches <= EnvironmentNumber("QVSEARCH_ORACLE_REPORTS", kReportedMismatches)) {
        ADD_FAILURE() << problem->toStdString();
    }
}

void OracleTest::RunNotebook(host::Database& database, const host::ConnectionSettings& settings,
                             uint64_t seed, int sequences) {
    const Setup setup = WriteNotebook(database, seed);
    // Searches made in an earlier notebook's database have no meaning here.
    mSearches.clear();
    std::vector<QString> logins;
    // Logins follow the users map's key order, so a given sequence number always picks the same
    // user for a seed.
    for (const auto& [key, user] : setup.generated.users) logins.push_back(user.login);
    const QString param = QString::fromStdString(test::DatabaseParamName(GetParam()));
    // Two sessions of different users at a time, their steps alternating: each must keep to
    // its own hit list. The second of each pair gets its cells through "getData".
    for (int first = 0; first < sequences; first += 2) {
        std::vector<Session> sessions;
        std::vector<std::unique_ptr<SequenceRunner>> runners;
        // Sessions are opened in pairs. With an odd count, the last group has one session; for
        // example, 5 sequences make (0,1), (2,3) and (4).
        for (int sequence = first; sequence < std::min(first + 2, sequences); ++sequence) {
            // The first of a pair reads the database itself (mode 2); the second gets its cells
            // through "getData" (mode 1).
            const int32_t accessMode = sequence == first ? 2 : 1;
            sessions.push_back(OpenSession(settings, setup,
                                           logins[static_cast<size_t>(sequence) % logins.size()],
                                           accessMode));
            runners.push_back(std::make_unique<SequenceRunner>(
                *sessions.back().driver, setup.layouts,
                seed * 1000003 + static_cast<uint64_t>(sequence),
                QStringLiteral("%1 seed %2, sequence %3, access mode %4")
                    .arg(param)
                    .arg(seed)
                    .arg(sequence)
                    .arg(accessMode)));
        }
        // Each round steps every runner once, so the two sessions' searches alternate step by step
        // on the same database.
        for (int step = 0; step < kStepsPerSequence; ++step) {
            for (const std::unique_ptr<SequenceRunner>& runner : runners) Report(runner->Step());
        }
        // Totals are taken after all steps, from the runners' own counts.
        for (const std::unique_ptr<SequenceRunner>& runner : runners) {
            mSteps += runner->StepsRun();
            mFailuresExpected += runner->FailuresExpected();
        }
    }
}

TEST_P(OracleTest, ProductAgreesWithTheModel) {
    const int soak = EnvironmentNumber("QVSEARCH_ORACLE_SOAK", 0);
    const uint64_t baseSeed = static_cast<uint64_t>(EnvironmentNumber("QVSEARCH_ORACLE_SEED", 1));
    // Without soaking, the run has 4 sequences on one notebook.
    const int sequences = soak > 0 ? soak : 4;
    int done = 0;
    // Each notebook takes at most kSequencesPerNotebook sequences, and the seed grows by one for
    // each notebook. For example, soak 20 runs seeds base, base+1 and base+2 with 8, 8 and 4
    // sequences.
    for (uint64_t seed = baseSeed; done < sequences; ++seed) {
        const int count = std::min(kSequencesPerNotebook, sequences - done);
        // The first notebook uses the fixture's database. Each later one gets a new database of
        // the same backend and kind, with its schema ensured before it is written.
        if (seed == baseSeed) {
            RunNotebook(Db(), Settings(), seed, count);
        } else {
            const std::unique_ptr<test::TestDatabase> store =
                test::TestDatabase::Create(GetBackend(), Kind());
            const std::shared_ptr<host::Database> database = store->Connect();
            database->EnsureSchema();
            RunNotebook(*database, store->Settings(), seed, count);
        }
        done += count;
    }
    EXPECT_EQ(mMismatches, 0) << mMismatches << " of " << mSteps << " steps disagree ("
                              << mFailuresExpected << " were expected to fail)";
    // This holds only if every runner ran all kStepsPerSequence steps.
    EXPECT_EQ(mSteps, sequences * kStepsPerSequence);
}

// Only the comparison words the editing controls offer are defined; any other word of a
// switched-on criterion makes the search fail before the hit list changes.
TEST_P(OracleTest, UnknownComparisonWordsFailAndKeepTheHits) {
    // Seed 1 gives the same notebook on every run of this test.
    const Setup setup = WriteNotebook(Db(), 1);
    const Session session =
        OpenSession(Settings(), setup, setup.generated.users.begin()->second.login);
    ProductDriver& driver = *session.driver;

    SearchStep everything;
    everything.sections.resize(1);
    // A switched-on name criterion with an empty target under "contains". The test needs it to
    // find something, because the failing searches must be seen to keep a non-empty list.
    everything.sections[0].collection[0].name = {true, TextComparison::kContains, QString()};
    driver.PrepareForm(everything);
    ASSERT_FALSE(driver.Search(everything));
    const HitList before = driver.Hits();
    ASSERT_FALSE(before.empty());

    struct Case {
        int32_t position;
        const char* xml;
    };
    // These are raw cell XML set directly through SetCell. Each case carries a comparison word
    // that ComparisonWord never produces (including an empty one), which no SearchStep could
    // express.
    const Case cases[] = {
        {NotebookWriter::kFirstCollectionField,
         "<collectionQuery isNameSearch='true' nameComparison='resembles' nameTarget='a'"
         " creationDateTarget='' modifiedDateTarget=''/>"},
        {NotebookWriter::kFirstCollectionField,
         "<collectionQuery isNameSearch='false' isOwnersNameSearch='true'"
         " OwnersNameComparison='' OwnersNameTarget='a' creationDateTarget=''"
         " modifiedDateTarget=''/>"},
        {NotebookWriter::kFirstCollectionField,
         "<collectionQuery isOwnersNameSearch='false' isCreationDateSearch='true'"
         " creationDateComparison='is on' creationDateTarget='2024-03-31 00:00:00'"
         " creationTimeZoneBias='-120' modifiedDateTarget=''/>"},
        {NotebookWriter::kStateField,
         "<stateQuery isSearch='true' nameComparison='equals' targetName='Draft' targetDate=''/>"},
        {NotebookWriter::kTypeField,
         "<collectionTypeQuery isSearch='true' nameComparison='like' targetName='Exp%'/>"},
    };
    // The join type is "add", so a search that got as far as changing the hit list would differ
    // from before.
    SearchStep step = everything;
    step.joinType = kJoinTypeAdd;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // The form is reset to the "everything" step each time, so each case changes exactly one
        // cell of section 0.
        driver.PrepareForm(step);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(c.xml));
        driver.SetCell(step, 0, c.position, document.document_element());
        const std::optional<Error> error = driver.Search(step);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->Description().contains(QStringLiteral("is not recognized")))
            << error->ToString().toStdString();
        // The failed search must leave the session's hit list exactly as it was.
        EXPECT_EQ(driver.Hits(), before);
    }
}

// Targets whose characters mean something to SQL or to case folding, one criterion each, on
// both engines: quotes are text, '%' and '_' are wildcards, a backslash is an ordinary
// character on both backends (for the owner pattern too), and case folds beyond ASCII.
TEST_P(OracleTest, AwkwardTargetsMatchAsTheModelSays) {
    const Setup setup = WriteNotebook(Db(), 1);
    const Session session =
        OpenSession(Settings(), setup, setup.generated.users.begin()->second.login);
    // A single runner with seed 1 compares each hand-built step with the model.
    SequenceRunner runner(*session.driver, setup.layouts, 1,
                          QString::fromStdString(test::DatabaseParamName(GetParam())));
    enum Criterion { kName, kOwner, kState, kType };
    struct Case {
        Criterion criterion;
        TextComparison comparison;
        const char* target;
    };
    // There are 28 cases. Each switches on one criterion only; the other criteria of the section
    // stay at their defaults.
    const Case cases[] = {
        {kName, TextComparison::kContains, "\\"},
        {kName, TextComparison::kIs, "c:\\DATA\\x"},
        {kName, TextComparison::kEndsWith, "\\x"},
        {kOwner, TextComparison::kIs, "BACK\\SLASH"},
        {kOwner, TextComparison::kContains, "k\\s"},
        {kOwner, TextComparison::kStartsWith, "percent%"},
        {kOwner, TextComparison::kIs, "o'brien"},
        {kOwner, TextComparison::kIs, "MÜLLER-LÜDENSCHEIDT"},
        {kOwner, TextComparison::kIs, "smith_jr"},
        {kName, TextComparison::kContains, "%"},
        {kName, TextComparison::kIs, "%"},
        {kName, TextComparison::kStartsWith, "a_b"},
        {kName, TextComparison::kContains, "0%_"},
        {kName, TextComparison::kContains, "'"},
        {kName, TextComparison::kContains, "\""},
        {kName, TextComparison::kContains, "''"},
        {kName, TextComparison::kStartsWith, "ÄPFEL"},
        {kName, TextComparison::kContains, "CRÈME BRÛ"},
        {kName, TextComparison::kStartsWith, "ω"},
        {kName, TextComparison::kIs, "дом"},
        {kName, TextComparison::kContains, "STRASSE"},
        {kName, TextComparison::kIs, ""},
        {kType, TextComparison::kEndsWith, " 50%"},
        {kType, TextComparison::kIs, "sample_log"},
        {kType, TextComparison::kContains, "STÜ"},
        {kState, TextComparison::kIs, "100% DONE"},
        {kState, TextComparison::kIs, "in_use"},
        {kState, TextComparison::kStartsWith, "ä"},
    };
    int found = 0;
    // Every case runs on both engines, 56 runs in all.
    for (const bool sectionSearch : {false, true}) {
        for (const Case& c : cases) {
            SearchStep step;
            step.sectionSearch = sectionSearch;
            step.sections.resize(1);
            FormSection& section = step.sections[0];
            const TextCriterion text{true, c.comparison, QString::fromUtf8(c.target)};
            switch (c.criterion) {
                case kName:
                    // The name criterion goes into the first collection query and the owner
                    // criterion into the second, so both cells are exercised.
                    section.collection[0].name = text;
                    break;
                case kOwner:
                    section.collection[1].owner = text;
                    break;
                case kState:
                    // The state criterion has no date, so its XML carries an empty targetDate and
                    // no bias attribute.
                    section.state = {true, text.comparison, text.target, std::nullopt};
                    break;
                case kType:
                    section.type = {true, text.comparison, text.target};
                    break;
            }
            Report(runner.Run(step));
            // This counts runs that found something, out of 56. The check below asks for more than
            // 28 of them, that is, over half the runs.
            found += session.driver->Hits().empty() ? 0 : 1;
        }
    }
    EXPECT_EQ(mMismatches, 0);
    // Most of the targets name something in the notebook.
    EXPECT_GT(found, static_cast<int>(std::size(cases)));
}

// Instantiates the fixture once for each database parameter of DatabaseTest.
QVSEARCH_INSTANTIATE_DATABASE_TEST(OracleTest);

}  // namespace
}  // namespace qvsearch::oracle
