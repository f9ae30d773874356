/*
 * Serves HTTP. handleRequest, on the listening thread, copies each request and answers static
 * files and oversized bodies at once. Any other request parks its responder in mWaiting under a
 * fresh id and queues Work on the pool. Work runs an ApiHandler and posts the reply back: a plain
 * reply goes to Finish, a streamed one to StartStream, which hands the responder to a ChunkedReply
 * while the worker feeds a BodyPipe. Only the listening thread touches mWaiting; mPipes is shared
 * with the destructor under mPipesMutex.
 */
#include "host/server/ApiServer.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QTcpSocket>
#include <memory>

#include "host/server/ApiError.h"
#include "host/server/ApiHandler.h"
#include "host/server/BodyPipe.h"
#include "host/server/ChunkedReply.h"

namespace qvsearch::host {

namespace {

// Bytes of a streamed body that wait for the client before its writer waits.
constexpr std::size_t kPipeCapacity = 256 * 1024;

// Unlisted methods become "OTHER", which StaticReply refuses with 405.
QByteArray MethodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        default:
            return "OTHER";
    }
}

ApiRequest CopyOf(const QHttpServerRequest& request) {
    ApiRequest copy;
    copy.method = MethodName(request.method());
    copy.path = request.url().path();
    copy.query = request.query();
    copy.authorization = request.value("Authorization");
    copy.contentType = request.value("Content-Type");
    copy.body = request.body();
    return copy;
}

ApiReply ErrorReply(const ApiError& error) {
    ApiReply reply;
    reply.status = error.Status();
    reply.body = error.Body();
    return reply;
}

}  // namespace

ApiServer::ApiServer(Options options, QObject* parent)
    : QAbstractHttpServer(parent), mOptions(std::move(options)) {
    // A workers value of 0 or less still gives one thread.
    mPool.setMaxThreadCount(std::max(1, mOptions.workers));
}

ApiServer::~ApiServer() {
    {
        const std::lock_guard lock(mPipesMutex);
        for (const std::weak_ptr<BodyPipe>& weak : mPipes) {
            // Abandon wakes any writer blocked on a full pipe, whose reader will never take from
            // it again, so its Stream returns and waitForDone below can finish.
            if (const std::shared_ptr<BodyPipe> pipe = weak.lock()) pipe->Abandon();
        }
    }
    // Waits for the workers before the members they use (mOptions, mPipes) are destroyed.
    mPool.waitForDone();
}

quint16 ApiServer::Listen(const QHostAddress& address, quint16 port) {
    return listen(address, port);
}

bool ApiServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    ApiRequest copy = CopyOf(request);
    QHttpServerResponder responder = makeResponder(request, socket);
    if (!copy.path.startsWith(QLatin1String("/api/")) ||
        copy.path == QLatin1String("/api/v1/openapi.json")) {
        Send(responder, StaticReply(copy));
        return true;
    }
    // Checked before any worker is taken: with maxBody 1048576, a 2 MB body gets a 413 at once.
    if (copy.body.size() > mOptions.maxBody) {
        Send(responder,
             ErrorReply({413, ApiError::kTooLarge,
                         QStringLiteral("the request body holds %1 bytes; at most %2 are accepted")
                             .arg(copy.body.size())
                             .arg(mOptions.maxBody)}));
        return true;
    }
    // Ids only grow, so a late reply can never reach the entry of another request.
    const uint64_t id = mNextId++;
    // The QPointer turns null if the server deletes the socket, which Connected checks when the
    // reply arrives.
    mWaiting.emplace(id, Waiting{std::move(responder), QPointer<QTcpSocket>(socket)});
    // Only the id links the task to its responder, which stays on this thread.
    mPool.start([this, id, copy = std::move(copy)] { Work(id, copy); });
    return true;
}

void ApiServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    Send(responder, ErrorReply(ApiError::NotFound(QStringLiteral("there is nothing here"))));
}

void ApiServer::Work(uint64_t id, const ApiRequest& request) {
    auto handler = std::make_unique<ApiHandler>(mOptions.settings, mOptions.libraryPath);
    ApiReply reply = handler->Handle(request);
    if (!reply.writeBody) {
        // The request's notebook is closed before its reply leaves: what closing it ends (the
        // program's section locks, its connection) is over by the time the client reads the
        // reply and sends its next request.
        handler.reset();
        // Queued to this object's thread, the listening thread, because mWaiting and the
        // responders belong to it.
        QMetaObject::invokeMethod(
            this, [this, id, reply = std::move(reply)] { Finish(id, reply); },
            Qt::QueuedConnection);
        return;
    }
    const auto pipe = std::make_shared<BodyPipe>(kPipeCapacity);
    {
        const std::lock_guard lock(mPipesMutex);
        // Expired entries are pruned on each new stream, so the list holds only pipes still in
        // use.
        std::erase_if(mPipes, [](const std::weak_ptr<BodyPipe>& weak) { return weak.expired(); });
        mPipes.push_back(pipe);
    }
    const std::function<void(BodyPipe&)> writeBody = std::move(reply.writeBody);
    // The writer stays with the worker; only the status and headers travel to the listening
    // thread.
    reply.writeBody = nullptr;
    // Stream may write before the ChunkedReply exists. Up to kPipeCapacity (256 KiB) waits in the
    // pipe, and the first Pump picks it up.
    QMetaObject::invokeMethod(
        this, [this, id, pipe, head = std::move(reply)] { StartStream(id, pipe, head); },
        Qt::QueuedConnection);
    // The writer holds the request's notebook; it is let go here, on the thread that opened it.
    ApiHandler::Stream(writeBody, *pipe);
}

void ApiServer::Finish(uint64_t id, const ApiReply& reply) {
    const auto waiting = mWaiting.find(id);
    if (waiting == mWaiting.end()) return;
    // If the client hung up, the reply is dropped, but the entry is removed either way.
    if (waiting->second.Connected()) Send(waiting->second.responder, reply);
    mWaiting.erase(waiting);
}

void ApiServer::StartStream(uint64_t id, const std::shared_ptr<BodyPipe>& pipe,
                            const ApiReply& head) {
    const auto waiting = mWaiting.find(id);
    if (waiting == mWaiting.end() || !waiting->second.Connected()) {
        // Abandon makes the worker's next Write return false, so it stops rather than blocking on
        // a pipe nobody drains.
        pipe->Abandon();
        if (waiting != mWaiting.end()) mWaiting.erase(waiting);
        return;
    }
    // Parented to the server, the ChunkedReply deletes itself when done; the responder is moved
    // out before the entry is erased.
    new ChunkedReply(std::move(waiting->second.responder), pipe, head, this);
    mWaiting.erase(waiting);
}

void ApiServer::Send(QHttpServerResponder& responder, const ApiReply& reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
    responder.writeBody(reply.body);
}

ApiReply ApiServer::StaticReply(const ApiRequest& request) {
    if (request.method != "GET" && request.method != "HEAD") {
        return ErrorReply(
            {405, ApiError::kMethodNotAllowed,
             QStringLiteral("%1 is not allowed here").arg(QString::fromLatin1(request.method))});
    }
    QString path = request.path;
    if (path == QLatin1String("/api/v1/openapi.json")) {
        path = QStringLiteral(":/api/openapi.json");
    } else {
        // A path ending in a slash is served its folder's index.html: "/" becomes "/index.html".
        if (path.endsWith(QLatin1Char('/'))) path += QStringLiteral("index.html");
        // No way out of the page's folder: its files only, by a plain relative name.
        if (path.contains(QLatin1String("..")) || path.contains(QLatin1Char('\\'))) {
            return ErrorReply(ApiError::NotFound(QStringLiteral("there is no such file")));
        }
        // For example, "/js/app.js" becomes the resource ":/page/js/app.js".
        path = QStringLiteral(":/page") + path;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return ErrorReply(ApiError::NotFound(QStringLiteral("there is no such file")));
    }
    ApiReply reply;
    reply.body = file.readAll();
    reply.contentType =
        QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
    // A charset is added to text, JSON and JavaScript types, for example "application/json;
    // charset=utf-8".
    if (reply.contentType.startsWith("text/") || reply.contentType.endsWith("json") ||
        reply.contentType.endsWith("javascript")) {
        reply.contentType += "; charset=utf-8";
    }
    return reply;
}

}  // namespace qvsearch::host
