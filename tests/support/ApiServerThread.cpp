/*
 * Hosts an API server on a dedicated thread for tests. The constructor blocks until that thread's
 * server listens on a system-chosen loopback port and reports the port through a promise, so
 * Port() is ready on return.
 */
#include "support/ApiServerThread.h"

#include <QEventLoop>
#include <QHostAddress>

#include "host/server/ApiServer.h"

namespace qvsearch::test {

ApiServerThread::ApiServerThread(const host::ConnectionSettings& settings, int workers) {
    std::promise<quint16> listening;
    std::future<quint16> port = listening.get_future();
    mThread = QThread::create([settings, workers, &listening] {
        host::ApiServer::Options options;
        options.settings = settings;
        options.workers = workers;
        host::ApiServer server(options);
        listening.set_value(server.Listen(QHostAddress::LocalHost, 0));
        // QThread::quit ends this loop.
        QEventLoop loop;
        loop.exec();
    });
    mThread->start();
    mPort = port.get();
}

ApiServerThread::~ApiServerThread() {
    // Ending the loop lets the lambda return, which destroys the server on its own thread before
    // wait returns.
    mThread->quit();
    mThread->wait();
    delete mThread;
}

}  // namespace qvsearch::test
