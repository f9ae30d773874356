#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QThreadPool>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/db/ConnectionSettings.h"
#include "host/server/ApiReply.h"
#include "host/server/ApiRequest.h"

namespace qvsearch::host {

class BodyPipe;

// The notebook search over HTTP: the JSON API under /api/v1 (ApiHandler), its OpenAPI document
// and the search page at /. The listening thread only reads requests and writes replies; each
// API request runs on a worker of a bounded pool, on a connection of its own to the notebook,
// for the user its access token names, as one run of the command line would. Static files carry
// no data and need no token.
class ApiServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Options {
        ConnectionSettings settings;      // the notebook
        int workers = 8;                  // requests handled at once (and connections open)
        qsizetype maxBody = 1024 * 1024;  // larger request bodies are refused (413)
        QString libraryPath;  // the component library; "" for the one beside the program
    };

    explicit ApiServer(Options options, QObject* parent = nullptr);
    // Waits for the requests being handled; streamed replies whose client is still reading are
    // cut short.
    ~ApiServer() override;

    // Listens on address:port (port 0: any free port); returns the port, 0 when it cannot.
    quint16 Listen(const QHostAddress& address, quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    // Files of the page and the API's description, from the program's resources.
    static ApiReply StaticReply(const ApiRequest& request);
    static void Send(QHttpServerResponder& responder, const ApiReply& reply);
    // Runs on a worker: handles the request and hands the reply to the listening thread.
    void Work(uint64_t id, const ApiRequest& request);
    void Finish(uint64_t id, const ApiReply& reply);
    void StartStream(uint64_t id, const std::shared_ptr<BodyPipe>& pipe, const ApiReply& head);

    // Constant after construction.
    const Options mOptions;

    // A request whose reply a worker is making. The client may hang up meanwhile, and the server
    // then deletes the socket the responder points to: the reply is written only while socket
    // still lives and is connected.
    struct Waiting {
        QHttpServerResponder responder;
        QPointer<QTcpSocket> socket;
        bool Connected() const {
            return socket && socket->state() == QAbstractSocket::ConnectedState;
        }
    };

    // The listening thread's only.
    std::map<uint64_t, Waiting> mWaiting;
    uint64_t mNextId = 1;

    std::mutex mPipesMutex;
    std::vector<std::weak_ptr<BodyPipe>> mPipes;  // guarded by mPipesMutex
    QThreadPool mPool;
};

}  // namespace qvsearch::host
