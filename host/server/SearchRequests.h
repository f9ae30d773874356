#pragma once

#include <QString>
#include <QStringList>

#include "host/server/ApiReply.h"
#include "host/server/ApiRequest.h"

namespace qvsearch::host {

class HostSearch;
class Notebook;

// The requests on the notebook's stored searches and fields: the list of searches, a search's
// form and its criteria history, the domain of a collection type domain field (read and set).
// The notebook is opened for the caller.
class SearchRequests {
public:
    // Whether parts (the path below /api/v1/) names one of these requests, and whether method
    // is one it takes.
    static bool Serves(const QStringList& parts);
    static bool Allows(const QStringList& parts, const QByteArray& method);

    // notebook and request are borrowed and must outlive the object.
    SearchRequests(Notebook& notebook, const ApiRequest& request)
        : mNotebook(notebook), mRequest(request) {}

    ApiReply Answer(const QStringList& parts);

private:
    ApiReply List();
    ApiReply Form(HostSearch& search);
    ApiReply History(HostSearch& search);
    ApiReply Domain(const QString& fieldKey);
    // The search of a key in the path; 404 when there is none the caller may see.
    std::shared_ptr<HostSearch> SearchOf(const QString& keyText);

    Notebook& mNotebook;
    const ApiRequest& mRequest;
};

}  // namespace qvsearch::host
