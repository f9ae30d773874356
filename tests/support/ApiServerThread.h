#pragma once

#include <QThread>
#include <future>

#include "host/db/ConnectionSettings.h"

namespace qvsearch::test {

// The HTTP server of a notebook, in this process, on a thread of its own (its listening thread,
// with its event loop) and an ephemeral loopback port; stopped and waited for on destruction.
class ApiServerThread {
public:
    ApiServerThread(const host::ConnectionSettings& settings, int workers = 4);
    ~ApiServerThread();
    ApiServerThread(const ApiServerThread&) = delete;
    ApiServerThread& operator=(const ApiServerThread&) = delete;

    quint16 Port() const { return mPort; }

private:
    QThread* mThread = nullptr;
    quint16 mPort = 0;
};

}  // namespace qvsearch::test
