/*
 * Sends HTTP requests to the local server over a fresh blocking TCP socket and parses each reply
 * into status, lower-case headers and body. Send builds the request text and hands it to SendRaw.
 * SendRaw reads until the reply is complete, splits the head from the body and decodes a chunked
 * body with Dechunk. Status 0 means no connection or no parseable head.
 */
#include "support/HttpClient.h"

#include <QTcpSocket>

namespace qvsearch::test {

namespace {

// Each wait (connect, write, read) allows up to two minutes.
constexpr int kTimeoutMs = 120'000;

// Decodes a chunked body; complete tells whether it ended with its last chunk.
QByteArray Dechunk(const QByteArray& raw, bool& complete) {
    // "5\r\nhello\r\n0\r\n\r\n" gives "hello" with complete true; a missing line end, bad hex size
    // or short chunk stops decoding with complete false, keeping the chunks already read.
    QByteArray body;
    qsizetype at = 0;
    complete = false;
    while (at < raw.size()) {
        const qsizetype lineEnd = raw.indexOf("\r\n", at);
        if (lineEnd < 0) break;
        bool ok = false;
        const qsizetype size = raw.mid(at, lineEnd - at).trimmed().toLongLong(&ok, 16);
        if (!ok) break;
        if (size == 0) {
            complete = true;
            break;
        }
        if (lineEnd + 2 + size > raw.size()) break;
        body += raw.mid(lineEnd + 2, size);
        // Skips the chunk data and the CRLF that follows it.
        at = lineEnd + 2 + size + 2;
    }
    return body;
}

}  // namespace

QByteArray HttpClient::Reply::Header(const QByteArray& name) const {
    // Names are stored lower-cased, so the lookup ignores case; a missing header gives an empty
    // array.
    const auto found = headers.find(name.toLower());
    return found == headers.end() ? QByteArray() : found->second;
}

HttpClient::Reply HttpClient::Send(const QByteArray& method, const QString& target,
                                   const QByteArray& body, const QString& token) const {
    QByteArray request = method + ' ' + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    request += "Connection: close\r\n";
    if (!token.isEmpty()) request += "Authorization: Bearer " + token.toUtf8() + "\r\n";
    // Content-Length is sent with any body, and as 0 with an empty POST or PUT.
    if (!body.isEmpty() || method == "POST" || method == "PUT") {
        request +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\n";
    }
    return SendRaw(request + "\r\n" + body);
}

HttpClient::Reply HttpClient::SendRaw(const QByteArray& request) const {
    Reply reply;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), mPort);
    if (!socket.waitForConnected(kTimeoutMs)) return reply;
    socket.write(request);
    socket.waitForBytesWritten(kTimeoutMs);
    QByteArray raw;
    // The server keeps a connection open after a reply of known length: read until the head
    // and the length it gives (or the last chunk, or the end of the connection) are there.
    qsizetype headEnd = -1;
    while (true) {
        // The head end is searched for only until found, then kept for the parsing below.
        if (headEnd < 0) headEnd = raw.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            const QByteArray head = raw.left(headEnd).toLower();
            const qsizetype length = head.indexOf("content-length:");
            if (length >= 0) {
                const qsizetype lineEnd = head.indexOf("\r\n", length);
                // 15 is the length of "content-length:"; "content-length: 42" yields 42.
                const qsizetype size =
                    head.mid(length + 15, lineEnd < 0 ? -1 : lineEnd - length - 15)
                        .trimmed()
                        .toLongLong();
                // Done once the head, its 4-byte blank line and size body bytes have all arrived.
                if (raw.size() >= headEnd + 4 + size) break;
            } else if (head.contains("transfer-encoding: chunked") &&
                       raw.endsWith("\r\n0\r\n\r\n")) {
                break;
            }
        }
        // Stops when the peer has closed and every buffered byte has been read.
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) {
            break;
        }
        // A wait that brings nothing stops the loop on a closed connection or a timeout; otherwise
        // reading is tried again.
        if (!socket.waitForReadyRead(kTimeoutMs) && socket.bytesAvailable() == 0) {
            if (socket.state() != QAbstractSocket::ConnectedState) break;
            if (socket.error() == QAbstractSocket::SocketTimeoutError) break;
        }
        raw += socket.readAll();
    }
    if (headEnd < 0) return reply;
    // Splitting on '\n' and trimming drop each '\r'; "HTTP/1.1 200 OK" gives status 200.
    const QList<QByteArray> lines = raw.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2) return reply;
    reply.status = statusLine.at(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a name before the colon are skipped, and a repeated header keeps its last
        // value.
        if (colon > 0) {
            reply.headers[lines[i].left(colon).trimmed().toLower()] =
                lines[i].mid(colon + 1).trimmed();
        }
    }
    const QByteArray rest = raw.mid(headEnd + 4);
    if (reply.Header("transfer-encoding").toLower() == "chunked") {
        reply.chunked = true;
        reply.body = Dechunk(rest, reply.complete);
    } else {
        // Whatever followed the head counts as the body, even if the connection closed before
        // Content-Length bytes arrived.
        reply.body = rest;
        reply.complete = true;
    }
    return reply;
}

}  // namespace qvsearch::test
