#pragma once

#include <QHttpServerResponder>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <memory>

#include "host/server/ApiReply.h"

namespace qvsearch::host {

class BodyPipe;

// Sends a streamed reply on the listening thread: the status and headers at once, then the
// chunks a worker writes into the pipe, no faster than the client takes them (at most a socket
// buffer's worth waits in the socket). Deletes itself when the body has been sent or the client
// has gone; a body the writer failed ends without its last chunk and the connection is closed,
// so the client sees it cut short.
class ChunkedReply : public QObject {
    Q_OBJECT
public:
    // Takes the responder; shares the pipe with its writer.
    ChunkedReply(QHttpServerResponder&& responder, std::shared_ptr<BodyPipe> pipe,
                 const ApiReply& head, QObject* parent);
    ~ChunkedReply() override;

private:
    void Pump();

    QHttpServerResponder mResponder;
    QPointer<QTcpSocket> mSocket;  // the responder's, while it lives
    const std::shared_ptr<BodyPipe> mPipe;
};

}  // namespace qvsearch::host
