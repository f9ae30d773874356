#include "support/HttpClient.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace qvsearch::test {

QByteArray HttpReply::Header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

HttpReply HttpClient::Send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                           const Headers& headers, int timeoutMs) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    // Qt would otherwise keep a redirect or a cached answer from the test.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QBuffer upload;
    upload.setData(body);
    upload.open(QIODevice::ReadOnly);
    const std::unique_ptr<QNetworkReply> reply(
        mNetwork.sendCustomRequest(request, method, body.isEmpty() ? nullptr : &upload));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished()) loop.exec();

    HttpReply answer;
    if (!reply->isFinished()) {
        reply->abort();
        answer.failure = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
        return answer;
    }
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    if (answer.status == 0) answer.failure = reply->errorString();
    return answer;
}

}  // namespace qvsearch::test
