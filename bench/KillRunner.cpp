/*
 * Checks that killing a qvsearch search program at a random moment never leaves a session with a
 * partial hit list. For each backend it first runs both searches in a reference session to time
 * them and record their hit sets. It then repeatedly starts the other search in the victim
 * session, sleeps a random delay, kills the program if it still runs, and compares the session's
 * hits with both sets. After each round a search must succeed in both a bystander session and the
 * victim session. Run prints one table row per backend and returns the total of mixtures and
 * failed commands.
 */
#include "bench/KillRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <memory>
#include <random>

#include "bench/ConsoleLines.h"
#include "host/db/Database.h"
#include "qvsearch/Error.h"

namespace qvsearch::bench {

namespace {

// Source name on errors raised here.
const QString kSource = QStringLiteral("KillRunner");
// Ten minutes; a program still running after this counts as failed.
constexpr int kWaitMs = 600000;

// The two searches the victim session alternates between.
const QStringList kSearches[2] = {
    {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("contains:buffer"),
     QStringLiteral("--count")},
    {QStringLiteral("search"), QStringLiteral("--created"), QStringLiteral("after:2022-01-01"),
     QStringLiteral("--count")},
};

// Kills per backend; if the variable is unset, unparsable, zero or negative, the count is 20.
int32_t KillsFromEnvironment() {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("QVSEARCH_BENCH_KILLS", &ok);
    return ok && value > 0 ? value : 20;
}

}  // namespace

// qvsearch is expected next to this executable; Run checks that it exists before any backend.
KillRunner::KillRunner(BenchSettings settings)
    : mSettings(std::move(settings)),
      mCache(mSettings, QStringLiteral("kill")),
      mProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/qvsearch")),
      mKills(KillsFromEnvironment()) {}

// Only the first configured kind selects the notebook.
KillRunner::Target KillRunner::TargetFor(host::Backend backend) const {
    const int32_t kind = mSettings.kinds.front();
    const NotebookCache::CommandLineTarget commandLine =
        mCache.ForCommandLine(backend, mSettings.loadSize, kind);
    Target target;
    target.settings = commandLine.settings;
    target.db = commandLine.db;
    target.login = NotebookCache::BenchLogin(target.settings);
    return target;
}

QStringList KillRunner::Arguments(const Target& target, const QString& session) const {
    return {QStringLiteral("--db"),      target.db, QStringLiteral("--user"), target.login,
            QStringLiteral("--session"), session,   QStringLiteral("--log"),  QString()};
}

// Returns -1 after killing and reaping a program that outlives kWaitMs, and -1 for a crash. The
// elapsed time and output are filled only when the program finishes in time.
int KillRunner::RunToEnd(const QStringList& arguments, QByteArray* output,
                         double* elapsedMs) const {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(mProgram, arguments);
    if (!process.waitForFinished(kWaitMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (elapsedMs) *elapsedMs = static_cast<double>(timer.elapsed());
    if (output) *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The listing becomes a set of its non-empty lines, so comparisons ignore line order and repeated
// lines.
std::set<QByteArray> KillRunner::Hits(const Target& target, const QString& session) const {
    QByteArray output;
    QStringList arguments = Arguments(target, session);
    arguments << QStringLiteral("hits") << QStringLiteral("--format") << QStringLiteral("csv");
    if (RunToEnd(arguments, &output) != 0) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("listing the hits of session %1 failed").arg(session));
    }
    std::set<QByteArray> rows;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.isEmpty()) rows.insert(line);
    }
    return rows;
}

KillRunner::Outcome KillRunner::RunBackend(const Target& target) const {
    Outcome outcome;
    // The two hit lists, from a session of their own.
    std::set<QByteArray> lists[2];
    // Each reference search runs in session killref, and its time is kept to bound that search's
    // random delay later.
    for (int which = 0; which < 2; ++which) {
        QStringList arguments = Arguments(target, QStringLiteral("killref"));
        arguments << kSearches[which];
        if (RunToEnd(arguments, nullptr, &outcome.searchMs[which]) != 0) {
            throw Error(Error::kObjectError, kSource, QStringLiteral("a reference search failed"));
        }
        lists[which] = Hits(target, QStringLiteral("killref"));
    }
    // With identical lists an old list could not be told from a new one.
    if (lists[0] == lists[1]) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the two searches give the same hits"));
    }
    const QString victim = QStringLiteral("killed");
    {
        // Seeds the victim session with the first search, so its list is lists[0] when the rounds
        // begin.
        QStringList arguments = Arguments(target, victim);
        arguments << kSearches[0];
        if (RunToEnd(arguments) != 0) {
            throw Error(Error::kObjectError, kSource, QStringLiteral("the first search failed"));
        }
    }
    int current = 0;
    // The same seed gives the same sequence of draws; the delays also scale with the measured
    // times.
    std::mt19937 random(static_cast<uint32_t>(mSettings.seed ^ 0x6b696c6cU));
    for (int32_t round = 0; round < mKills; ++round) {
        // Each round runs the other search, whose hits differ; with a measured 200 ms, the kill
        // comes after 0 to 220 ms.
        const int next = 1 - current;
        // Somewhere in the whole life of the program: start, connection, criteria, search.
        std::uniform_int_distribution<int> delay(0, static_cast<int>(outcome.searchMs[next] * 1.1));
        QStringList arguments = Arguments(target, victim);
        arguments << kSearches[next];
        QProcess process;
        process.start(mProgram, arguments);
        // The whole run fails if the program cannot start.
        if (!process.waitForStarted(kWaitMs)) {
            throw Error(Error::kObjectError, kSource, QStringLiteral("qvsearch did not start"));
        }
        QThread::msleep(static_cast<unsigned long>(delay(random)));
        // Counted even when the program ended first, so kills equals the number of rounds.
        ++outcome.kills;
        if (process.state() == QProcess::NotRunning) {
            ++outcome.finishedFirst;
        } else {
            process.kill();
        }
        // Reaps the program, killed or not, before its session is read.
        process.waitForFinished(kWaitMs);

        const std::set<QByteArray> hits = Hits(target, victim);
        // Unchanged hits mean the kill came before the search took effect. The new list means the
        // search completed, and current moves to it.
        if (hits == lists[current]) {
            ++outcome.old;
        } else if (hits == lists[next]) {
            ++outcome.fresh;
            current = next;
        } else {
            // Any other set counts against the run.
            ++outcome.mixtures;
            SayLine(QStringLiteral("  round %1: the session lists %2 hits, neither %3 nor %4")
                        .arg(round)
                        .arg(hits.size())
                        .arg(lists[current].size())
                        .arg(lists[next].size()));
        }
        // The next command, in another session and in the killed program's own.
        for (const QString& session : {QStringLiteral("bystander"), victim}) {
            QStringList again = Arguments(target, session);
            again << kSearches[current];
            // When this succeeds in the victim session, its list is lists[current] again, so the
            // next round starts from a known list.
            if (RunToEnd(again) != 0) {
                ++outcome.failedCommands;
                SayLine(QStringLiteral("  round %1: a search in session %2 failed")
                            .arg(round)
                            .arg(session));
            }
        }
    }
    return outcome;
}

int64_t KillRunner::Run() {
    if (!QFile::exists(mProgram)) {
        throw Error(Error::kObjectError, kSource,
                    mProgram + QStringLiteral(" is missing: build the qvsearch target"));
    }
    // SQLite always; PostgreSQL only when connection info is configured.
    std::vector<host::Backend> backends{host::Backend::kSqlite};
    if (!mSettings.postgresConnInfo.isEmpty()) backends.push_back(host::Backend::kPostgres);
    PrintLine(QStringLiteral(
        "\n| backend | collections | kills | ended before the kill | old hits | new hits | "
        "mixtures | failed next commands | ms of each search (name / created) |"));
    PrintLine(QStringLiteral("|---|--:|--:|--:|--:|--:|--:|--:|--:|"));
    int64_t bad = 0;
    for (const host::Backend backend : backends) {
        const QString name = backend == host::Backend::kSqlite ? QStringLiteral("SQLite")
                                                               : QStringLiteral("PostgreSQL");
        SayLine(QStringLiteral("%1: %2 kills").arg(name).arg(mKills));
        const Outcome outcome = RunBackend(TargetFor(backend));
        // Mixtures and failed commands from every backend add up to the returned count; 0 means
        // every round passed.
        bad += outcome.mixtures + outcome.failedCommands;
        // Each row fills the nine columns of the header, and the two search times print with no
        // decimals.
        PrintLine(QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 / %10 |")
                      .arg(name)
                      .arg(mSettings.loadSize)
                      .arg(outcome.kills)
                      .arg(outcome.finishedFirst)
                      .arg(outcome.old)
                      .arg(outcome.fresh)
                      .arg(outcome.mixtures)
                      .arg(outcome.failedCommands)
                      .arg(outcome.searchMs[0], 0, 'f', 0)
                      .arg(outcome.searchMs[1], 0, 'f', 0));
    }
    return bad;
}

}  // namespace qvsearch::bench
