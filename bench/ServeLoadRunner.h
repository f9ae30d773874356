#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "bench/BenchSettings.h"

namespace qvsearch::bench {

// The load of HTTP clients on "qvsearch serve" (the program built beside the benchmark) over an
// existing notebook (QVSEARCH_BENCH_SERVE_DB, a --db text): 1, 8 and 32 clients at once
// (QVSEARCH_BENCH_SERVE_CLIENTS), each in a session of its own for one of the notebook's first
// four users, running the command line's search mix (LoadMix) as API requests, each search
// followed by the first page of its hits, QVSEARCH_BENCH_SERVE_REQUESTS searches per client
// (default 50). Prints per level: requests, failures, requests per second, median and 99th
// percentile latency and the server's resident memory. Then the memory run: one client,
// QVSEARCH_BENCH_SERVE_MEMORY requests (default 10,000), the server's resident memory after
// every tenth of them.
class ServeLoadRunner {
public:
    explicit ServeLoadRunner(BenchSettings settings);
    // Returns the number of failed requests. Raises Error when the server cannot be started.
    int64_t Run();

private:
    struct Sample {
        double elapsedMs = 0;
        int status = 0;
        QByteArray body;
    };

    // One client's requests; tokens and the port are the run's.
    std::vector<Sample> RunClient(int32_t client, int64_t searches, quint16 port,
                                  const QString& token, std::vector<int64_t>* memory,
                                  int64_t serverPid) const;
    static Sample Send(quint16 port, const QByteArray& method, const QString& target,
                       const QByteArray& body, const QString& token);
    static int64_t ResidentKib(int64_t pid);

    const BenchSettings mSettings;
    const QString mProgram;
};

}  // namespace qvsearch::bench
