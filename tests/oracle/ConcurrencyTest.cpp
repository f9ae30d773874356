#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>

#include "host/model/Notebook.h"
#include "oracle/NotebookGenerator.h"
#include "oracle/NotebookWriter.h"
#include "oracle/ProductDriver.h"
#include "oracle/SearchStepGenerator.h"
#include "oracle/SequenceRunner.h"
#include "support/DatabaseTest.h"
#include "support/WorkerThreads.h"

namespace qvsearch::oracle {
namespace {

// Eight programs search one notebook at once, each on a connection of its own, as the users of
// a lab do. QVSEARCH_CONCURRENCY_STEPS=N runs N steps per worker instead of kSteps;
// QVSEARCH_ORACLE_SEED moves the seeds.
constexpr int kWorkers = 8;
constexpr int kSteps = 6;

int EnvironmentNumber(const char* name, int fallback) {
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

// What the steps of a run have asked for: join types, levels, and the criteria switched on.
class Coverage {
public:
    void Add(const SearchStep& step, const FormLayout& layout) {
        const std::lock_guard<std::mutex> lock(mMutex);
        mSeen << QStringLiteral("join %1").arg(step.joinType)
              << (step.sectionSearch ? QStringLiteral("sections") : QStringLiteral("collections"));
        if (layout.unannotated) mSeen << QStringLiteral("unannotated");
        if (layout.domain && !layout.domain->empty()) mSeen << QStringLiteral("domain");
        for (const FormSection& section : step.sections) {
            for (const CollectionCriteria& criteria : section.collection) {
                if (criteria.name.on) mSeen << QStringLiteral("name");
                if (criteria.owner.on) mSeen << QStringLiteral("owner");
                if (criteria.created.on) mSeen << QStringLiteral("created");
                if (criteria.modified.on) mSeen << QStringLiteral("modified");
            }
            if (section.state.on) mSeen << QStringLiteral("state");
            if (section.type.on) mSeen << QStringLiteral("type");
        }
    }

    // What every run must have covered and this one has not.
    QStringList Missing() const {
        QStringList missing;
        QStringList wanted = {"collections", "sections", "name", "owner",       "created",
                              "modified",    "state",    "type", "unannotated", "domain"};
        for (int join = 0; join <= 6; ++join) wanted << QStringLiteral("join %1").arg(join);
        for (const QString& what : wanted) {
            if (!mSeen.contains(what)) missing << what;
        }
        return missing;
    }

private:
    std::mutex mMutex;
    QSet<QString> mSeen;
};

class ConcurrencyTest : public test::DatabaseTest {};

// Every worker runs a random search sequence in a session of its own, the users' sessions
// side by side (two workers share each user, half of them reading cells through "getData"),
// and every step's hits must be what the model says of that session alone. Forms are set by
// all workers at once, then all search at once: a form saved by one worker while another
// searches would change the other's notebook between its model and its search.
TEST_P(ConcurrencyTest, EachSessionsHitsFollowTheModelWhileOthersSearch) {
    const uint64_t seed = static_cast<uint64_t>(EnvironmentNumber("QVSEARCH_ORACLE_SEED", 1));
    const int steps = EnvironmentNumber("QVSEARCH_CONCURRENCY_STEPS", kSteps);
    const Notebook generated = NotebookGenerator(seed, 40 + static_cast<int>(seed % 41)).Generate();
    const std::vector<FormLayout> layouts =
        SearchStepGenerator(seed * 7919 + 1, generated).Layouts();
    NotebookWriter(Db()).Write(generated, layouts);
    std::vector<QString> logins;
    for (const auto& [key, user] : generated.users) logins.push_back(user.login);

    const host::ConnectionSettings settings = Settings();
    const QString param = QString::fromStdString(test::DatabaseParamName(GetParam()));
    Coverage coverage;
    std::atomic<int> stepsRun = 0;
    std::atomic<int> failuresExpected = 0;
    test::WorkerThreads workers(kWorkers);
    workers.Run([&](int worker) {
        host::Notebook::Options options;
        options.login = logins[static_cast<size_t>(worker) % logins.size()];
        options.accessMode = worker < kWorkers / 2 ? 2 : 1;
        const std::unique_ptr<host::Notebook> notebook = host::Notebook::Open(settings, options);
        ProductDriver driver(*notebook, ProductDriver::CreateSearches(
                                            *notebook, static_cast<int32_t>(layouts.size())));
        SequenceRunner runner(driver, layouts, seed * 1000003 + static_cast<uint64_t>(worker),
                              QStringLiteral("%1 seed %2, worker %3, access mode %4")
                                  .arg(param)
                                  .arg(seed)
                                  .arg(worker)
                                  .arg(options.accessMode));
        runner.SetBeforeSearch([&workers] { workers.Together(); });
        for (int step = 0; step < steps; ++step) {
            if (const std::optional<QString> problem = runner.Step()) {
                workers.Report(worker, *problem);
            }
            coverage.Add(runner.LastStep(), layouts[static_cast<size_t>(runner.LastStep().layout)]);
            workers.Together();
        }
        stepsRun += runner.StepsRun();
        failuresExpected += runner.FailuresExpected();
    });

    for (const std::string& problem : workers.Problems()) ADD_FAILURE() << problem;
    EXPECT_EQ(stepsRun, kWorkers * steps) << failuresExpected << " steps were expected to fail";
    EXPECT_TRUE(coverage.Missing().isEmpty())
        << "no step asked for " << coverage.Missing().join(", ").toStdString()
        << " (QVSEARCH_CONCURRENCY_STEPS runs more steps)";
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(ConcurrencyTest);

}  // namespace
}  // namespace qvsearch::oracle
