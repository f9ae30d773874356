#pragma once

#include <QString>
#include <cstdint>
#include <map>

namespace qvsearch::host {
class Database;
}

namespace qvsearch::bench {

// What the machine and the database server do while a load runs: the share of the machine's
// processor time that was busy (every process, not only the benchmark's) and, on PostgreSQL,
// the processor time of the server processes that ended meanwhile (each program's connection
// has one, and the server's main process collects its times when it ends) and what the active
// server processes of the notebook's database were doing at each sample (on a processor, or
// waiting: for a lock, a lightweight lock, the disk, the client).
class LoadActivity {
public:
    struct Figures {
        double busyShare = 0;   // of all cores, 0 to 1
        double stealShare = 0;  // taken by the hypervisor for other machines
        int32_t cores = 0;
        // User and system time of the server processes that ended: the programs' connections,
        // parallel workers, and also autovacuum workers and other clients of the server.
        double endedServerCpuMs = 0;
        int64_t samples = 0;
        double activeBackends = 0;  // mean number of active server processes per sample
        // "CPU" (no wait event) or "<wait type>:<event>" -> mean number of server processes
        // in it per sample
        std::map<QString, double> states;
    };

    // postgres: borrowed, a connection to the notebook's database, or null on SQLite.
    explicit LoadActivity(host::Database* postgres);

    // One look at the server processes; a no-op on SQLite.
    void Sample();
    // The figures from construction to now.
    Figures Finish() const;

private:
    struct CpuTimes {
        int64_t busy = 0;
        int64_t steal = 0;
        int64_t total = 0;
    };
    static CpuTimes ReadCpuTimes();
    // The user and system time of the ended children of a process, in milliseconds.
    static double ChildrenCpuMs(int64_t pid);
    static int64_t ParentOf(int64_t pid);

    host::Database* const mPostgres;
    const CpuTimes mStart;
    int64_t mPostmaster = 0;  // 0: not known
    double mServerStartMs = 0;
    int64_t mSamples = 0;
    int64_t mActive = 0;
    std::map<QString, int64_t> mStates;
};

}  // namespace qvsearch::bench
