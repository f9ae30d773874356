#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

namespace qvsearch::test {

// One answer of an HTTP server: status 0 when no answer came (refused, timed out).
struct HttpReply {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString failure;  // the network's own error text, when status is 0

    QByteArray Header(const QByteArray& name) const;
};

// A blocking HTTP client for tests: each call runs the event loop until the answer is complete
// or timeoutMs has passed. Needs the test program's application object.
class HttpClient {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    HttpReply Send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                   const Headers& headers = {}, int timeoutMs = 60000);

private:
    QNetworkAccessManager mNetwork;
};

}  // namespace qvsearch::test
