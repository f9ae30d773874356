#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

namespace qvsearch::host {

// What the server keeps of one HTTP request: a copy made on the listening thread, so that a
// worker can handle it after the connection's own request object is gone.
struct ApiRequest {
    QByteArray method;         // "GET", "POST", "PUT", ...
    QString path;              // decoded, without the query
    QUrlQuery query;           // the query string's items
    QByteArray authorization;  // the Authorization header, "" when there is none
    QByteArray contentType;
    QByteArray body;
};

}  // namespace qvsearch::host
