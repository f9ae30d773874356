#pragma once

#include <QObject>
#include <QString>
#include <QThread>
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

private:
    const ConnectionSettings mSettings;
    QThread mThread;
    // Lives on mThread; the target of the work posted there.
    std::unique_ptr<QObject> mWorker;
    std::mutex mMutex;
    std::shared_ptr<Database> mDatabase;
};

}  // namespace qvsearch::host
