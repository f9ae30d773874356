#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/BenchSettings.h"
#include "bench/LoadActivity.h"
#include "bench/NotebookCache.h"
#include "host/db/Backend.h"

namespace qvsearch::bench {

// The load benchmark: 1, 2, 4, 8 ... sessions search one notebook at once, as people at their
// terminals do. Each session is a sequence of "qvsearch search" programs (the command line
// next to this program), one after the other, in a named session of its own with its own
// connection; sessions 1 to 4 are four users, sessions 5 to 8 the same users again, so a user
// has two sessions. Each runs its own order of the LoadMix for a fixed time or a fixed number of
// searches. A search's latency is the life of its program: start, connection, session resumed,
// criteria saved, search, hits counted. Every search must succeed; a failure is reported with
// its error text. The sessions write to their notebook (criteria, hits), so the load has
// notebooks of its own in the cache ("load"), apart from those of the other benchmarks.
//
// Prints, per backend and number of sessions: searches, failures, searches per second, median,
// 99th-percentile and longest latency, the processor time per search of the programs and of the
// server, the longest time a search held SQLite's write lock (to put its hit list in place, and
// in any of its write transactions), the share of the cores the benchmark and the whole machine used and, on PostgreSQL,
// what the server processes were doing (LoadActivity); then the median latency per criterion.
class LoadRunner {
public:
    explicit LoadRunner(BenchSettings settings);

    // Runs on SQLite and, with QVSEARCH_BENCH_PG, on PostgreSQL. Returns the number of
    // failed searches. Raises Error when a notebook cannot be made or opened.
    int64_t Run();

private:
    struct Sample {
        int32_t session = 0;
        QString criterion;
        QString join;
        double elapsedMs = 0;
        double cpuMs = 0;
        int exitCode = -1;
        QByteArray errorText;
        // SQLite: the longest time the program held the notebook's write lock, in any write
        // transaction and in the one that put its hit list in place (0 when none).
        double writeLockMs = 0;
        double hitListLockMs = 0;
    };
    struct Level {
        host::Backend backend = host::Backend::kSqlite;
        int32_t sessions = 0;
        double seconds = 0;  // from the first start to the last end
        std::vector<Sample> samples;
        LoadActivity::Figures activity;
    };
    struct Target {
        host::ConnectionSettings settings;
        QString db;          // the --db text of the command line
        QStringList logins;  // one per user, in key order
    };

    Target TargetFor(host::Backend backend) const;
    QStringList SessionArguments(const Target& target, int32_t session) const;
    // Each session once through every criterion, untimed.
    void FirstUse(const Target& target, int32_t sessions, std::vector<Sample>& failures) const;
    Level RunLevel(const Target& target, int32_t sessions) const;
    // Until deadline, or for the settings' number of searches.
    std::vector<Sample> RunSession(const Target& target, int32_t session,
                                   std::chrono::steady_clock::time_point deadline) const;
    Sample RunSearch(const QStringList& sessionArguments, int32_t session,
                     const QStringList& arguments, const QString& criterion,
                     const QString& join) const;

    void PrintLevels(const std::vector<Level>& levels) const;
    void PrintCriteria(const std::vector<Level>& levels) const;
    static void PrintFailures(const std::vector<Sample>& samples);

    const BenchSettings mSettings;
    const NotebookCache mCache;
    const QString mProgram;
};

}  // namespace qvsearch::bench
