/*
 * Runs the load benchmark. For each backend it prepares a notebook target and runs one untimed
 * search per criterion in every session. Then, for each configured number of sessions, it starts
 * one thread per session; each thread runs qvsearch child programs one after another until a
 * deadline or a search count, while the calling thread samples server activity. For each child,
 * the exit code, wall and processor time, and the write-lock holds parsed from its standard error
 * become a Sample. Samples are gathered per Level and printed as markdown tables, followed by
 * failures grouped by text.
 */
#include "bench/LoadRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <tuple>
#include <utility>

#include "bench/ChildRun.h"
#include "bench/ConsoleLines.h"
#include "bench/LoadMix.h"
#include "host/db/Database.h"
#include "qvsearch/Error.h"

namespace qvsearch::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Most logins fetched from the notebook; sessions beyond this count reuse them in turn through
// session % logins.size().
constexpr int32_t kUsers = 4;
// Pause between LoadActivity samples in RunLevel, so a 10-second level gives roughly 100 samples.
constexpr auto kSampleEvery = std::chrono::milliseconds(100);

const char* BackendName(host::Backend backend) {
    return backend == host::Backend::kSqlite ? "SQLite (WAL)" : "PostgreSQL";
}

// The nearest-rank percentile: the smallest value that share of all values do not exceed.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Rank is ceil(share × n), clamped to 1..n, then used as a 1-based index into the sorted copy.
    // With 10 values, 0.5 gives the 5th smallest, and 0.99 gives ceil(9.9) = 10, the largest.
    // Share 1.0 always gives the maximum, which is used for "max ms".
    const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

QString Fixed(double value, int decimals = 0) { return QString::number(value, 'f', decimals); }

// The last line of a program's standard error: the command line's "Sorry, ..." message.
QString LastLine(const QByteArray& text) {
    // SkipEmptyParts drops the empty piece after a trailing newline, so last() is the last line
    // with text.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QStringLiteral("(nothing on standard error)") : lines.last();
}

// The programs' log lines of SQLite's write lock ("write lock held 1.250 ms by ...").
const QString kWriteLockRules = QStringLiteral("qvsearch.host.db.writelock.info=true");

// The longest write-lock hold in a program's standard error: of every write transaction, and of
// those that put a hit list in place.
std::pair<double, double> LongestWriteLock(const QByteArray& text) {
    // MultilineOption lets $ match at each line end. Capture 1 is the milliseconds and capture 2
    // names what held the lock; the static expression is compiled once for all calls.
    static const QRegularExpression held(
        QStringLiteral("write lock held ([0-9.]+) ms by (.*)$"),
        QRegularExpression::MultilineOption);
    double any = 0;
    double hitList = 0;
    QRegularExpressionMatchIterator matches = held.globalMatch(QString::fromUtf8(text));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const double ms = match.captured(1).toDouble();
        any = std::max(any, ms);
        // A hold counts for the hit-list figure when its holder text contains "hit list". Both
        // maxima stay 0 when no line matches.
        if (match.captured(2).contains(QLatin1String("hit list"))) hitList = std::max(hitList, ms);
    }
    return {any, hitList};
}

}  // namespace

// mProgram is the qvsearch binary expected beside this program's executable; Run checks that it
// exists before any notebook is made.
LoadRunner::LoadRunner(BenchSettings settings)
    : mSettings(std::move(settings)),
      mCache(mSettings, QStringLiteral("load")),
      mProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/qvsearch")) {}

LoadRunner::Target LoadRunner::TargetFor(host::Backend backend) const {
    // Only the first configured kind is used, so kinds must not be empty.
    const int32_t kind = mSettings.kinds.front();
    const NotebookCache::CommandLineTarget commandLine =
        mCache.ForCommandLine(backend, mSettings.loadSize, kind);
    Target target;
    target.settings = commandLine.settings;
    target.db = commandLine.db;
    const std::shared_ptr<host::Database> database = host::Database::Open(target.settings);
    // Ordered by primary_key and limited to kUsers, so each session number maps to the same user
    // on every run.
    const host::SqlResult users = database->Run(
        QStringLiteral("SELECT login FROM eln_users ORDER BY primary_key LIMIT %1").arg(kUsers), {},
        QStringLiteral("LoadRunner"));
    for (const host::SqlResult::Row& row : users.Rows()) target.logins << row[0].toString();
    // Thrown here because SessionArguments takes the session number modulo the login count, which
    // must not be zero.
    if (target.logins.isEmpty()) {
        throw Error(Error::kObjectError, QStringLiteral("LoadRunner"),
                    QStringLiteral("the notebook has no users"));
    }
    return target;
}

QStringList LoadRunner::SessionArguments(const Target& target, int32_t session) const {
    // With 4 logins, sessions 0 and 4 both use logins[0], but under the session names load1 and
    // load5, so that user has two separate named sessions.
    const QString login = target.logins[session % target.logins.size()];
    return {QStringLiteral("--db"),      target.db,
            QStringLiteral("--user"),    login,
            QStringLiteral("--session"), QStringLiteral("load%1").arg(session + 1),
            QStringLiteral("--log"),     QString()};
}

LoadRunner::Sample LoadRunner::RunSearch(const QStringList& sessionArguments, int32_t session,
                                         const QStringList& arguments, const QString& criterion,
                                         const QString& join) const {
    QStringList all = sessionArguments;
    // --count goes after the criteria and the join. The measured latency is the whole child
    // process as timed by ChildRun.
    all << QStringLiteral("search") << arguments << QStringLiteral("--count");
    const ChildRun::Result run = ChildRun::Run(mProgram, all);
    Sample sample;
    sample.session = session;
    sample.criterion = criterion;
    sample.join = join;
    sample.elapsedMs = run.elapsedMs;
    sample.cpuMs = run.cpuMs;
    sample.exitCode = run.exitCode;
    // Lock holds are parsed for every run, failed or not, while the error text is kept only when
    // the exit code is non-zero.
    std::tie(sample.writeLockMs, sample.hitListLockMs) = LongestWriteLock(run.errorText);
    if (run.exitCode != 0) sample.errorText = run.errorText;
    return sample;
}

void LoadRunner::FirstUse(const Target& target, int32_t sessions,
                          std::vector<Sample>& failures) const {
    // Runs sequentially, session by session. Each session runs every criterion once, so its saved
    // searches exist before anything is timed; only failed runs are kept.
    for (int32_t session = 0; session < sessions; ++session) {
        for (const LoadMix::Step& step : LoadMix::FirstUse()) {
            Sample sample = RunSearch(SessionArguments(target, session), session, step.arguments,
                                      step.criterion, step.join);
            if (sample.exitCode != 0) failures.push_back(std::move(sample));
        }
    }
}

std::vector<LoadRunner::Sample> LoadRunner::RunSession(const Target& target, int32_t session,
                                                       Clock::time_point deadline) const {
    const LoadMix mix(mSettings.seed, session);
    const QStringList sessionArguments = SessionArguments(target, session);
    std::vector<Sample> samples;
    for (int64_t step = 0;; ++step) {
        // When loadSearches is positive, the count decides and the deadline is ignored. The check
        // comes before each search, so a search started just before the deadline still finishes,
        // and a level can last longer than loadSeconds.
        if (mSettings.loadSearches > 0 ? step >= mSettings.loadSearches
                                       : Clock::now() >= deadline) {
            break;
        }
        const LoadMix::Step& search = mix.At(step);
        samples.push_back(
            RunSearch(sessionArguments, session, search.arguments, search.criterion, search.join));
    }
    return samples;
}

LoadRunner::Level LoadRunner::RunLevel(const Target& target, int32_t sessions) const {
    Level level;
    level.backend = target.settings.backend;
    level.sessions = sessions;
    // Sampled from this thread while the sessions' threads wait for their programs.
    const std::shared_ptr<host::Database> server =
        level.backend == host::Backend::kPostgres ? host::Database::Open(target.settings) : nullptr;
    LoadActivity activity(server.get());
    // Sized before any thread starts, so the vector is never reallocated; each thread writes only
    // its own slot, so no lock is needed.
    std::vector<std::vector<Sample>> bySession(static_cast<size_t>(sessions));
    // Counts the threads still running; the sampling loop ends when it reaches 0. The lambdas
    // capture locals by reference, which holds because every thread is joined before the function
    // returns.
    std::atomic<int32_t> running{sessions};
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::seconds(mSettings.loadSeconds);
    std::vector<std::thread> threads;
    for (int32_t session = 0; session < sessions; ++session) {
        threads.emplace_back([this, &target, &bySession, &running, session, deadline]() {
            bySession[static_cast<size_t>(session)] = RunSession(target, session, deadline);
            --running;
        });
    }
    // With at least one session, at least one sample is taken, because running starts above 0.
    while (running > 0) {
        activity.Sample();
        std::this_thread::sleep_for(kSampleEvery);
    }
    for (std::thread& thread : threads) thread.join();
    // Measured after the sampling loop, so seconds can include up to one kSampleEvery pause after
    // the last program ended.
    level.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    level.activity = activity.Finish();
    // Flattened session by session, so level.samples is grouped by session, not by time.
    for (std::vector<Sample>& samples : bySession) {
        for (Sample& sample : samples) level.samples.push_back(std::move(sample));
    }
    return level;
}

int64_t LoadRunner::Run() {
    if (!QFile::exists(mProgram)) {
        throw Error(Error::kObjectError, QStringLiteral("LoadRunner"),
                    mProgram + QStringLiteral(" is missing: build the qvsearch target"));
    }
    std::vector<host::Backend> backends{host::Backend::kSqlite};
    if (!mSettings.postgresConnInfo.isEmpty()) backends.push_back(host::Backend::kPostgres);
    // loadSessions must not be empty, since max_element on an empty range returns end, which is
    // then dereferenced.
    const int32_t most =
        *std::max_element(mSettings.loadSessions.begin(), mSettings.loadSessions.end());
    std::vector<Level> levels;
    std::vector<Sample> failures;
    for (const host::Backend backend : backends) {
        const Target target = TargetFor(backend);
        // The programs, started from now on, log each hold of the write lock.
        qputenv("QT_LOGGING_RULES", kWriteLockRules.toUtf8());
        SayLine(QStringLiteral("%1: first use of %2 sessions")
                    .arg(QLatin1String(BackendName(backend)))
                    .arg(most));
        // Warm-up uses the largest session count, so every session that any level runs later has
        // already done its first use.
        FirstUse(target, most, failures);
        for (const int32_t sessions : mSettings.loadSessions) {
            SayLine(QStringLiteral("%1: %2 sessions")
                        .arg(QLatin1String(BackendName(backend)))
                        .arg(sessions));
            levels.push_back(RunLevel(target, sessions));
            for (const Sample& sample : levels.back().samples) {
                // Failures are copied, not moved, because the level keeps its samples for the
                // tables.
                if (sample.exitCode != 0) failures.push_back(sample);
            }
        }
    }
    PrintLevels(levels);
    PrintCriteria(levels);
    PrintFailures(failures);
    // The count covers failures in first use and in the timed levels.
    return static_cast<int64_t>(failures.size());
}

void LoadRunner::PrintLevels(const std::vector<Level>& levels) const {
    PrintLine(QStringLiteral(
        "\n| backend | sessions | searches | failed | searches/s | median ms | p99 ms | max ms | "
        "p99 / "
        "1-session median | write lock max ms: hit list / any | cpu ms per search: program + "
        "server | cores busy: benchmark / all "
        "| server processes: active, on cpu, lock, lwlock, io |"));
    PrintLine(QStringLiteral("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|---|"));
    // Keyed by backend and filled when a 1-session level is printed. Levels of a backend follow
    // the loadSessions order, so the p99 ratio shows "-" until that backend's 1-session level has
    // been printed, or always if there is none.
    std::map<int, double> singleMedian;
    for (const Level& level : levels) {
        std::vector<double> latencies;
        double programCpu = 0;
        double writeLock = 0;
        double hitListLock = 0;
        int64_t failed = 0;
        for (const Sample& sample : level.samples) {
            latencies.push_back(sample.elapsedMs);
            programCpu += sample.cpuMs;
            writeLock = std::max(writeLock, sample.writeLockMs);
            hitListLock = std::max(hitListLock, sample.hitListLockMs);
            if (sample.exitCode != 0) ++failed;
        }
        const double median = Percentile(latencies, 0.5);
        const double p99 = Percentile(latencies, 0.99);
        if (level.sessions == 1) singleMedian[static_cast<int>(level.backend)] = median;
        const auto single = singleMedian.find(static_cast<int>(level.backend));
        const LoadActivity::Figures& activity = level.activity;
        // At least 1, so per-search figures divide by 1 when a level ran no searches.
        const double count = std::max<double>(1, static_cast<double>(level.samples.size()));
        // Core capacity of the level: 10 s on 8 cores gives 80000 core-ms. Program time of 20000
        // ms plus server time of 20000 ms then reads as a 50% benchmark share.
        const double coreMs = level.seconds * 1000.0 * std::max(1, activity.cores);
        QString server = QStringLiteral("-");
        if (level.backend == host::Backend::kPostgres) {
            std::map<QString, double> byType;
            for (const auto& [state, mean] : activity.states) {
                // Groups wait states by the text before ':', so "Lock:relation" adds to "Lock",
                // and "CPU", which has no colon, stays "CPU". Types never seen are inserted by
                // operator[] as 0 and print as 0.00.
                byType[state.section(QLatin1Char(':'), 0, 0)] += mean;
            }
            server = QStringLiteral("%1, %2, %3, %4, %5")
                         .arg(Fixed(activity.activeBackends, 2), Fixed(byType["CPU"], 2),
                              Fixed(byType["Lock"], 2), Fixed(byType["LWLock"], 2),
                              Fixed(byType["IO"], 2));
        }
        PrintLine(
            QStringLiteral(
                "| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 + %12 | %13% / %14% | "
                "%15 |")
                .arg(QLatin1String(BackendName(level.backend)))
                .arg(level.sessions)
                .arg(level.samples.size())
                .arg(failed)
                .arg(Fixed(level.seconds > 0 ? count / level.seconds : 0, 2))
                .arg(Fixed(median))
                .arg(Fixed(p99))
                .arg(Fixed(Percentile(latencies, 1.0)))
                .arg(single != singleMedian.end() && single->second > 0
                         ? Fixed(p99 / single->second, 1)
                         : QStringLiteral("-"))
                .arg(level.backend == host::Backend::kSqlite
                         ? Fixed(hitListLock, 1) + QStringLiteral(" / ") + Fixed(writeLock, 1)
                         : QStringLiteral("-"))
                .arg(Fixed(programCpu / count))
                .arg(Fixed(activity.endedServerCpuMs / count))
                .arg(
                    Fixed(coreMs > 0 ? 100 * (programCpu + activity.endedServerCpuMs) / coreMs : 0))
                .arg(Fixed(100 * activity.busyShare))
                .arg(server));
    }
    for (const Level& level : levels) {
        // Only levels whose samples found active server processes, which can only be PostgreSQL
        // levels.
        if (level.activity.states.empty()) continue;
        std::vector<std::pair<double, QString>> states;
        for (const auto& [state, mean] : level.activity.states) states.emplace_back(mean, state);
        // Reverse iterators sort by mean in descending order, with ties ordered by state name
        // descending; the loop below prints the top five.
        std::sort(states.rbegin(), states.rend());
        QStringList parts;
        for (size_t i = 0; i < states.size() && i < 5; ++i) {
            parts << QStringLiteral("%1 %2").arg(states[i].second, Fixed(states[i].first, 2));
        }
        PrintLine(QStringLiteral("%1, %2 sessions, server processes per sample (%3 samples): %4")
                      .arg(QLatin1String(BackendName(level.backend)))
                      .arg(level.sessions)
                      .arg(level.activity.samples)
                      .arg(parts.join(QStringLiteral("; "))));
    }
}

void LoadRunner::PrintCriteria(const std::vector<Level>& levels) const {
    PrintLine(QStringLiteral("\nMedian latency (ms) per criterion, every join:"));
    QString header = QStringLiteral("| criterion |");
    QString rule = QStringLiteral("|---|");
    for (const Level& level : levels) {
        header += QStringLiteral(" %1 %2 |")
                      .arg(QLatin1String(level.backend == host::Backend::kSqlite ? "SQLite"
                                                                                 : "PostgreSQL"))
                      .arg(level.sessions);
        rule += QStringLiteral("--:|");
    }
    PrintLine(header);
    PrintLine(rule);
    // Rows follow the Criteria order through FirstUse. Each cell is the median over every join of
    // that criterion, failed searches included, or "-" when the level ran none of it.
    for (const LoadMix::Step& step : LoadMix::FirstUse()) {
        QString line = QStringLiteral("| %1 |").arg(step.criterion);
        for (const Level& level : levels) {
            std::vector<double> latencies;
            for (const Sample& sample : level.samples) {
                if (sample.criterion == step.criterion) latencies.push_back(sample.elapsedMs);
            }
            line += QStringLiteral(" %1 |").arg(
                latencies.empty() ? QStringLiteral("-") : Fixed(Percentile(latencies, 0.5)));
        }
        PrintLine(line);
    }
}

void LoadRunner::PrintFailures(const std::vector<Sample>& samples) {
    if (samples.empty()) {
        PrintLine(QStringLiteral("\nNo search failed."));
        return;
    }
    PrintLine(QStringLiteral("\n%1 searches failed:").arg(samples.size()));
    // Groups failures by identical text (exit code, criterion, join and last standard-error line).
    // The map orders the groups alphabetically, and the count shows repeats.
    std::map<QString, int64_t> byText;
    for (const Sample& sample : samples) {
        ++byText[QStringLiteral("exit %1, %2 --join %3: %4")
                     .arg(sample.exitCode)
                     .arg(sample.criterion, sample.join, LastLine(sample.errorText))];
    }
    for (const auto& [text, count] : byText)
        PrintLine(QStringLiteral("  %1 x %2").arg(count).arg(text));
}

}  // namespace qvsearch::bench
