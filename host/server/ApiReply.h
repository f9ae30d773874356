#pragma once

#include <QByteArray>
#include <functional>
#include <utility>
#include <vector>

namespace qvsearch::host {

class BodyPipe;

// The answer to one request. A reply with a body writer is streamed: the server sends the status
// and headers, then the worker that handled the request runs the writer, which feeds the pipe
// while the listening thread sends what it holds (chunked transfer encoding). The writer runs on
// the worker's thread and may use what it captured there (the notebook and its connection).
struct ApiReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    std::function<void(BodyPipe&)> writeBody;
};

}  // namespace qvsearch::host
