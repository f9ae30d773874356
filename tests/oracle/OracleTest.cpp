#include <gtest/gtest.h>

#include <QTimeZone>
#include <algorithm>
#include <memory>

#include "host/model/Notebook.h"
#include "oracle/CriteriaEvaluator.h"
#include "oracle/HitListModel.h"
#include "oracle/NotebookGenerator.h"
#include "oracle/NotebookWriter.h"
#include "oracle/ProductDriver.h"
#include "oracle/SearchStepGenerator.h"
#include "support/DatabaseTest.h"

namespace qvsearch::oracle {
namespace {

// The normal run: one notebook, one sequence per user. QVSEARCH_ORACLE_SOAK=N runs N
// sequences instead, a fresh notebook for every kSequencesPerNotebook of them;
// QVSEARCH_ORACLE_SEED moves the seeds.
constexpr int kSequencesPerNotebook = 8;
constexpr int kStepsPerSequence = 6;
constexpr int kReportedMismatches = 8;

int EnvironmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

QString HitText(const Notebook& notebook, const Hit& hit) {
    const auto collection = notebook.collections.find(hit.collectionKey);
    const QString name = collection == notebook.collections.end()
                             ? QStringLiteral("?")
                             : QLatin1Char('"') + collection->second.name + QLatin1Char('"');
    return HitListModel::Format(hit) + QLatin1Char(' ') + name;
}

// Rows of a that b lacks, as multisets.
HitList Difference(const HitList& a, const HitList& b) {
    HitList result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

class OracleTest : public test::DatabaseTest {
protected:
    // Writes the notebook of seed into the database of settings and runs sequences on it.
    void RunNotebook(const std::shared_ptr<host::Database>& database,
                     const host::ConnectionSettings& settings, uint64_t seed, int sequences);
    void RunSequence(host::Notebook& hostNotebook, const std::vector<int32_t>& searches,
                     const std::vector<FormLayout>& layouts, uint64_t seed, int sequence);
    void Report(const QString& text);

    int mSteps = 0;
    int mMismatches = 0;
    int mErrorsExpected = 0;
};

void OracleTest::Report(const QString& text) {
    ++mMismatches;
    if (mMismatches <= kReportedMismatches) {
        ADD_FAILURE() << text.toStdString();
    }
}

void OracleTest::RunNotebook(const std::shared_ptr<host::Database>& database,
                             const host::ConnectionSettings& settings, uint64_t seed,
                             int sequences) {
    const Notebook generated = NotebookGenerator(seed, 40 + static_cast<int>(seed % 41)).Generate();
    std::vector<FormLayout> layouts = SearchStepGenerator(seed * 7919 + 1, generated).Layouts();
    NotebookWriter(*database).Write(generated, layouts);

    host::Notebook::Options options;
    options.login = generated.users.begin()->second.login;
    std::vector<int32_t> searches;
    {
        const std::unique_ptr<host::Notebook> first = host::Notebook::Open(settings, options);
        searches = ProductDriver::CreateSearches(*first, static_cast<int32_t>(layouts.size()));
    }
    std::vector<QString> logins;
    for (const auto& [key, user] : generated.users) logins.push_back(user.login);
    for (int sequence = 0; sequence < sequences; ++sequence) {
        options.login = logins[static_cast<size_t>(sequence) % logins.size()];
        const std::unique_ptr<host::Notebook> notebook = host::Notebook::Open(settings, options);
        RunSequence(*notebook, searches, layouts, seed, sequence);
    }
}

void OracleTest::RunSequence(host::Notebook& hostNotebook, const std::vector<int32_t>& searches,
                             const std::vector<FormLayout>& layouts, uint64_t seed, int sequence) {
    ProductDriver driver(hostNotebook, searches);
    Notebook model = driver.ReadNotebook();
    SearchStepGenerator generator(seed * 1000003 + static_cast<uint64_t>(sequence), model);
    for (int index = 0; index < kStepsPerSequence; ++index) {
        const QString where =
            QStringLiteral("%1 seed %2, sequence %3 (user %4, session %5), step %6")
                .arg(QString::fromStdString(test::DatabaseParamName(GetParam())))
                .arg(seed)
                .arg(sequence)
                .arg(driver.UserKey())
                .arg(driver.SessionKey())
                .arg(index + 1);
        // Each step is judged against the hits the product actually holds before it, so one
        // wrong step does not make every later one wrong.
        const HitList previous = driver.Hits();
        const SearchStep step = generator.Next(previous, static_cast<int32_t>(layouts.size()));
        const QString form = Describe(step, layouts);
        try {
            driver.PrepareForm(step);
        } catch (const Error& error) {
            Report(where + QStringLiteral(": setting the form failed: ") + error.ToString() +
                   QLatin1Char('\n') + form);
            return;
        }
        model = driver.ReadNotebook();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const int32_t currentBias = -QTimeZone::systemTimeZone().offsetFromUtc(now) / 60;
        const CriteriaEvaluator evaluator(model, now, currentBias);
        const HitListModel::Outcome expected =
            HitListModel::Search(model, evaluator, driver.UserKey(), previous, step,
                                 layouts[static_cast<size_t>(step.layout)]);
        const std::optional<Error> error = driver.Search(step);
        const HitList actual = driver.Hits();
        ++mSteps;
        mErrorsExpected += expected.error ? 1 : 0;

        QString problem;
        if (expected.error && !error) {
            problem = QStringLiteral("expected the search to fail (%1), it succeeded\n")
                          .arg(*expected.error);
        } else if (!expected.error && error) {
            problem = QStringLiteral("the search failed: %1\n").arg(error->ToString());
        }
        if (actual != expected.hits) {
            QStringList lines;
            for (const Hit& hit : Difference(expected.hits, actual)) {
                lines << QStringLiteral("    missing ") + HitText(model, hit);
            }
            for (const Hit& hit : Difference(actual, expected.hits)) {
                lines << QStringLiteral("    extra   ") + HitText(model, hit);
            }
            problem += QStringLiteral("hits differ (%1 expected, %2 found, %3 before):\n%4\n")
                           .arg(expected.hits.size())
                           .arg(actual.size())
                           .arg(previous.size())
                           .arg(lines.join(QLatin1Char('\n')));
        }
        if (!problem.isEmpty()) Report(where + QStringLiteral(": ") + problem + form);
    }
}

TEST_P(OracleTest, ProductAgreesWithTheModel) {
    const int soak = EnvironmentNumber("QVSEARCH_ORACLE_SOAK", 0);
    const uint64_t baseSeed = static_cast<uint64_t>(EnvironmentNumber("QVSEARCH_ORACLE_SEED", 1));
    const int sequences = soak > 0 ? soak : 4;
    int done = 0;
    for (uint64_t seed = baseSeed; done < sequences; ++seed) {
        const int count = std::min(kSequencesPerNotebook, sequences - done);
        if (seed == baseSeed) {
            RunNotebook(DbPtr(), Settings(), seed, count);
        } else {
            const std::unique_ptr<test::TestDatabase> store =
                test::TestDatabase::Create(GetBackend(), Kind());
            std::shared_ptr<host::Database> database = store->Connect();
            database->EnsureSchema();
            RunNotebook(database, store->Settings(), seed, count);
        }
        done += count;
    }
    RecordProperty("steps", mSteps);
    EXPECT_EQ(mMismatches, 0) << mMismatches << " of " << mSteps << " steps disagree ("
                              << mErrorsExpected << " were expected to fail)";
    EXPECT_GT(mSteps, 0);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(OracleTest);

}  // namespace
}  // namespace qvsearch::oracle
