#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <set>

#include "bench/BenchSettings.h"
#include "bench/NotebookCache.h"
#include "host/db/Backend.h"

namespace qvsearch::bench {

// Programs killed in the middle of a search, on the load notebook (QVSEARCH_BENCH_LOAD_SIZE lab
// collections, 100,000 by default). A session alternates between two searches whose hit lists
// differ (names containing "buffer", about 2,000 hits; created after 2022, about 36,000); each
// "qvsearch search" program is killed (SIGKILL) after a random part of the time such a search
// takes. After every kill the session's hits, as "qvsearch hits" lists them, must be exactly the
// old list or the new one, and a search in that session and in another session must succeed.
// QVSEARCH_BENCH_KILLS sets the number of kills per backend (default 20).
//
// Prints, per backend: kills, programs that ended before the kill came, lists found old and
// new, mixtures, and failed next commands. Both must be 0.
class KillRunner {
public:
    explicit KillRunner(BenchSettings settings);

    // Runs on SQLite and, with QVSEARCH_BENCH_PG, on PostgreSQL. Returns the number of mixtures
    // and failed commands. Raises Error when a notebook cannot be made or opened.
    int64_t Run();

private:
    struct Target {
        host::ConnectionSettings settings;
        QString db;
        QString login;
    };
    struct Outcome {
        int32_t kills = 0;
        int32_t finishedFirst = 0;
        int32_t old = 0;
        int32_t fresh = 0;
        int32_t mixtures = 0;
        int32_t failedCommands = 0;
        double searchMs[2] = {0, 0};
    };

    Target TargetFor(host::Backend backend) const;
    QStringList Arguments(const Target& target, const QString& session) const;
    // Runs a program to its end; its exit code and standard output.
    int RunToEnd(const QStringList& arguments, QByteArray* output = nullptr,
                 double* elapsedMs = nullptr) const;
    std::set<QByteArray> Hits(const Target& target, const QString& session) const;
    Outcome RunBackend(const Target& target) const;

    const BenchSettings mSettings;
    const NotebookCache mCache;
    const QString mProgram;
    const int32_t mKills;
};

}  // namespace qvsearch::bench
