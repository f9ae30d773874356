#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <memory>

#include "host/model/SearchFormBuilder.h"
#include "host/server/ApiReply.h"
#include "host/server/ApiRequest.h"

namespace qvsearch::host {

class HostSearch;
class Notebook;

// The requests on one of the caller's sessions (/api/v1/sessions/{key}/...): run a search into
// its hit list, read the hits a keyset page at a time or all of them as CSV, save them as a
// collection. The notebook is opened for the caller in that session.
class SessionRequests {
public:
    // Whether parts (the path below /api/v1/) names one of these requests, and whether method
    // is the one it takes.
    static bool Serves(const QStringList& parts);
    static bool Allows(const QStringList& parts, const QByteArray& method);

    // notebook and request are borrowed and must outlive the object (and a streamed reply's
    // writer).
    SessionRequests(Notebook& notebook, const ApiRequest& request)
        : mNotebook(notebook), mRequest(request) {}

    // The reply to "search", "hits", "hits.csv" or "save".
    ApiReply Answer(const QString& what);

private:
    ApiReply Search();
    std::shared_ptr<HostSearch> StoredSearch(const QJsonObject& body, SearchFormBuilder& builder);
    std::shared_ptr<HostSearch> QuerySearchOf(const QString& text, const QTimeZone& zone,
                                              SearchFormBuilder::Level level);
    std::shared_ptr<HostSearch> CriteriaSearch(const QJsonValue& criteria, const QTimeZone& zone,
                                               SearchFormBuilder::Level level,
                                               SearchFormBuilder& builder);
    ApiReply Hits();
    ApiReply HitsCsv();
    ApiReply Save();

    Notebook& mNotebook;
    const ApiRequest& mRequest;
};

}  // namespace qvsearch::host
