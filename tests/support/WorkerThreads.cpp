/*
 * Runs one body on count threads at once and collects what they throw instead of letting it end
 * the program. Run starts every worker with its index and joins all of them. Report stores each
 * failure under the mutex for Problems to read. Together makes workers meet at a barrier sized to
 * count.
 */
#include "support/WorkerThreads.h"

#include <exception>
#include <thread>

#include "qvsearch/Error.h"

namespace qvsearch::test {

WorkerThreads::WorkerThreads(int count) : mCount(count), mBarrier(count) {}

void WorkerThreads::Run(const Body& body) {
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(mCount));
    // Each worker gets its index 0..count-1, and body is shared by reference.
    for (int worker = 0; worker < mCount; ++worker) {
        threads.emplace_back([this, &body, worker] {
            try {
                body(worker);
            } catch (const Error& error) {
                Report(worker, error.ToString());
            } catch (const std::exception& error) {
                Report(worker, QString::fromLocal8Bit(error.what()));
            } catch (...) {
                Report(worker, QStringLiteral("an unknown exception"));
            }
            // Those still running no longer wait for this worker.
            mBarrier.arrive_and_drop();
        });
    }
    // Joins every thread before returning, which keeps body alive for as long as any worker uses
    // it.
    for (std::thread& thread : threads) thread.join();
}

void WorkerThreads::Together() { mBarrier.arrive_and_wait(); }

void WorkerThreads::Report(int worker, const QString& problem) {
    const std::lock_guard<std::mutex> lock(mMutex);
    // For example, worker 2 throwing "timeout" gives "worker 2: timeout".
    mProblems.push_back(QStringLiteral("worker %1: %2").arg(worker).arg(problem).toStdString());
}

std::vector<std::string> WorkerThreads::Problems() const {
    const std::lock_guard<std::mutex> lock(mMutex);
    return mProblems;
}

}  // namespace qvsearch::test
