#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "host/db/ConnectionSettings.h"

namespace qvsearch::host {

class Database;

// A thread with a connection of its own to a window's notebook, so that the window's thread goes
// on painting while the database works. A Qt Sql connection belongs to the thread that opened
// it: the connection is opened, used and closed on this thread only, by the work posted to it.
// Work runs in the order it was posted, one at a time.
//
// A job is work whose result goes back to the thread that owns this object (a window's runner
// or sorter): one job at a time, which its owner may cancel.
//
// Constant after construction: the settings. The connection is guarded by a mutex, because
// Interrupt stops it from another thread.
class ConnectionThread {
public:
    // settings: of the notebook, copied. name: the thread's, as debuggers and profilers show it.
    ConnectionThread(ConnectionSettings settings, const QString& name);
    // Waits for the work posted to end (interrupt it first to end it sooner), closes the
    // connection on the thread and ends the thread.
    ~ConnectionThread();
    ConnectionThread(const ConnectionThread&) = delete;
    ConnectionThread& operator=(const ConnectionThread&) = delete;

    // Runs work on the thread after the work posted before it; returns at once. work must not
    // throw.
    void Post(std::function<void()> work);
    // Runs work on the thread after the work posted before it and waits for it. Never from the
    // thread itself. work must not throw.
    void Call(const std::function<void()>& work);

    // On the thread: the connection, opened at the first call after construction or
    // CloseConnection. Raises Error when it cannot be opened.
    Database& Connection();
    // On the thread: whether a connection is open now.
    bool HasConnection();
    // On the thread: closes the connection; the next Connection() opens another one.
    void CloseConnection();
    // From any thread: the connection's running statement fails, and so does every statement
    // after it until the connection's ClearInterrupt. Nothing when no connection is open.
    void Interrupt();

    // On the owner's thread: starts work as this object's job; done is called with its result on
    // receiver's thread once it has ended, unless receiver is gone by then. receiver must own
    // this object (so that it lives while the work runs). False (and done is not called) while
    // another job runs.
    template <typename Result>
    bool StartJob(QObject* receiver, std::function<Result()> work,
                  std::function<void(const Result&)> done);
    // On the owner's thread: interrupts the running job's statement and marks it cancelled.
    // Nothing when no job runs.
    void CancelJob();
    // On the owner's thread: whether a job runs (until its done is called).
    bool JobRunning() const { return mJobRunning; }
    // From any thread: whether the job that runs now, or ran last, was cancelled.
    bool JobCancelled() const { return mJobCancelled.load(); }

private:
    const ConnectionSettings mSettings;
    QThread mThread;
    // Lives on mThread; the target of the work posted there.
    std::unique_ptr<QObject> mWorker;
    std::mutex mMutex;
    std::shared_ptr<Database> mDatabase;
    // On the owner's thread.
    bool mJobRunning = false;
    std::atomic<bool> mJobCancelled{false};
};

template <typename Result>
bool ConnectionThread::StartJob(QObject* receiver, std::function<Result()> work,
                                std::function<void(const Result&)> done) {
    if (mJobRunning) return false;
    mJobRunning = true;
    mJobCancelled.store(false);
    Post([this, receiver, work = std::move(work), done = std::move(done)] {
        const Result result = work();
        // Dropped when receiver, and this object with it, is gone by then.
        QMetaObject::invokeMethod(
            receiver,
            [this, result, done] {
                mJobRunning = false;
                if (done) done(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

}  // namespace qvsearch::host
