#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <map>

namespace qvsearch::test {

// A small blocking HTTP/1.1 client for the tests of the server: one connection per request
// ("Connection: close"), the reply read whole, a chunked body decoded. It needs no event loop,
// so a test thread can use it while the server runs on a thread of its own.
class HttpClient {
public:
    struct Reply {
        int status = 0;  // 0 when there was no reply (no connection, cut short)
        std::map<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        bool chunked = false;
        bool complete = false;  // a chunked body ended with its last chunk
        QJsonDocument Json() const { return QJsonDocument::fromJson(body); }
        QByteArray Header(const QByteArray& name) const;
    };

    explicit HttpClient(quint16 port) : mPort(port) {}

    // token "" sends no Authorization header.
    Reply Send(const QByteArray& method, const QString& target, const QByteArray& body = {},
               const QString& token = {}) const;
    Reply Get(const QString& target, const QString& token) const {
        return Send("GET", target, {}, token);
    }
    Reply Post(const QString& target, const QByteArray& body, const QString& token) const {
        return Send("POST", target, body, token);
    }
    // The raw bytes of a request as given (for malformed requests).
    Reply SendRaw(const QByteArray& request) const;

private:
    const quint16 mPort;
};

}  // namespace qvsearch::test
