#include "host/server/ChunkedReply.h"

#include <QMetaObject>
#include <QTcpSocket>

#include "host/server/BodyPipe.h"

namespace qvsearch::host {

namespace {

// Bytes waiting in the socket before the pipe is left to fill (and its writer to wait).
constexpr qint64 kSocketBacklog = 256 * 1024;

}  // namespace

ChunkedReply::ChunkedReply(QHttpServerResponder&& responder, std::shared_ptr<BodyPipe> pipe,
                           const ApiReply& head, QObject* parent)
    : QObject(parent), mResponder(std::move(responder)), mPipe(std::move(pipe)) {
    mResponder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(head.status));
    mResponder.writeHeader("Content-Type", head.contentType);
    for (const auto& [name, value] : head.headers) mResponder.writeHeader(name, value);
    mResponder.writeHeader("Transfer-Encoding", "chunked");
    QTcpSocket* const socket = mResponder.socket();
    mSocket = socket;
    connect(socket, &QTcpSocket::bytesWritten, this, &ChunkedReply::Pump);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, &QObject::deleteLater);
    // The pipe calls this on the writer's thread; Abandon in the destructor stops the calls
    // before this object goes.
    mPipe->SetNotify(
        [this] { QMetaObject::invokeMethod(this, &ChunkedReply::Pump, Qt::QueuedConnection); });
    Pump();
}

ChunkedReply::~ChunkedReply() { mPipe->Abandon(); }

void ChunkedReply::Pump() {
    // A Pump queued by the pipe may come after the socket is gone.
    QTcpSocket* const socket = mSocket.data();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        deleteLater();
        return;
    }
    if (socket->bytesToWrite() > kSocketBacklog) return;  // bytesWritten comes back
    const QByteArray bytes = mPipe->Take();
    if (!bytes.isEmpty()) mResponder.writeBody(bytes);
    if (mPipe->Done()) {
        if (mPipe->Failed()) socket->disconnectFromHost();
        disconnect(socket, nullptr, this, nullptr);
        deleteLater();
    }
}

}  // namespace qvsearch::host
