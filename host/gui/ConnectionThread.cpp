/*
 * Runs posted work on its own QThread by queueing calls on a worker QObject that was moved there,
 * so the calls execute in that thread's event loop in the order they were posted. The Database is
 * opened lazily by Connection and kept in a mutex-guarded shared pointer, so Interrupt can reach
 * it from another thread. The destructor closes the connection on the thread before quitting and
 * joining it.
 */
#include "host/gui/ConnectionThread.h"

#include "host/db/Database.h"

namespace qvsearch::host {

ConnectionThread::ConnectionThread(ConnectionSettings settings, const QString& name)
    : mSettings(std::move(settings)), mWorker(std::make_unique<QObject>()) {
    mThread.setObjectName(name);
    // Moved before start so that every queued invocation on mWorker is delivered to mThread's
    // event loop.
    mWorker->moveToThread(&mThread);
    mThread.start();
}

ConnectionThread::~ConnectionThread() {
    // Queued behind the work posted: the connection closes on its own thread once it ends.
    Call([this] { CloseConnection(); });
    mThread.quit();
    mThread.wait();
}

void ConnectionThread::Post(std::function<void()> work) {
    // A queued call becomes an event for mWorker, run on mThread after the events already queued.
    QMetaObject::invokeMethod(mWorker.get(), std::move(work), Qt::QueuedConnection);
}

void ConnectionThread::Call(const std::function<void()>& work) {
    // The caller blocks until the work has run; called from mThread itself, it would wait on its
    // own event loop forever.
    QMetaObject::invokeMethod(mWorker.get(), work, Qt::BlockingQueuedConnection);
}

Database& ConnectionThread::Connection() {
    {
        const std::lock_guard<std::mutex> guard(mMutex);
        if (mDatabase) return *mDatabase;
    }
    // Opened without the lock so that Interrupt from another thread does not wait on the open; if
    // Open throws, mDatabase stays null and the next call tries again.
    std::shared_ptr<Database> database = Database::Open(mSettings);
    const std::lock_guard<std::mutex> guard(mMutex);
    mDatabase = std::move(database);
    return *mDatabase;
}

bool ConnectionThread::HasConnection() {
    const std::lock_guard<std::mutex> guard(mMutex);
    return mDatabase != nullptr;
}

void ConnectionThread::CloseConnection() {
    std::shared_ptr<Database> database;
    {
        const std::lock_guard<std::mutex> guard(mMutex);
        database.swap(mDatabase);
    }
    // Closed here, outside the lock: Interrupt need not wait for it.
}

void ConnectionThread::Interrupt() {
    const std::lock_guard<std::mutex> guard(mMutex);
    if (mDatabase) mDatabase->Interrupt();
}

void ConnectionThread::CancelJob() {
    if (!mJobRunning) return;
    // Set before the interrupt, so work that fails on the interrupted statement already sees
    // JobCancelled as true.
    mJobCancelled.store(true);
    Interrupt();
}

}  // namespace qvsearch::host
