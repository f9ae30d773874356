#pragma once

#include <QString>
#include <barrier>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qvsearch::test {

// Workers that run at the same time, each on a thread of its own, for tests of many programs on
// one notebook. A worker opens what it uses (a host notebook, a database connection) on its own
// thread and closes it there before it returns: a Qt Sql connection serves only the thread that
// made it.
//
// Workers report problems instead of asserting; the test reads them after Run, on its own thread.
class WorkerThreads {
public:
    // worker: 0 to count - 1.
    using Body = std::function<void(int worker)>;

    explicit WorkerThreads(int count);
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    int Count() const { return mCount; }

    // Runs body for every worker at once and returns when all have ended; once per object. An
    // exception that leaves a body is reported for its worker ("worker 3: <error text>").
    void Run(const Body& body);
    // In a body: waits until every worker still running has come here too. A worker that has
    // ended, by finishing or by failing, is not waited for.
    void Together();
    // In a body: a problem of worker, to be reported after Run. Safe from any thread.
    void Report(int worker, const QString& problem);

    // "worker N: problem", in the order they were reported.
    std::vector<std::string> Problems() const;

private:
    const int mCount;
    std::barrier<> mBarrier;
    mutable std::mutex mMutex;  // guards mProblems
    std::vector<std::string> mProblems;
};

}  // namespace qvsearch::test
