#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "host/db/ConnectionSettings.h"
#include "host/model/NotebookUser.h"
#include "host/server/ApiReply.h"
#include "host/server/ApiRequest.h"

namespace qvsearch::host {

class BodyPipe;
class Database;
class Notebook;

// One API request, on the worker thread that runs it, the way one run of the command line
// works: its own connection to the notebook, the user its access token names (never one the
// client merely names), the notebook opened for that user in the session the path names (which
// must be the user's own), every write in a transaction of the model, and everything closed
// when the request is done. A failed request leaves nothing behind it: its transaction is
// rolled back and its notebook objects are gone with it.
class ApiHandler {
public:
    ApiHandler(ConnectionSettings settings, QString libraryPath);
    ~ApiHandler();
    ApiHandler(const ApiHandler&) = delete;
    ApiHandler& operator=(const ApiHandler&) = delete;

    // The reply to request; every failure is a reply with its error. Never throws.
    ApiReply Handle(const ApiRequest& request) noexcept;
    // Runs the body writer of a streamed reply into pipe and ends the body (cut short when the
    // writer fails). Never throws.
    static void Stream(const std::function<void(BodyPipe&)>& writeBody, BodyPipe& pipe) noexcept;

    // The session of web requests that name none (listing searches, fields, the user).
    static QString DefaultSessionName() { return QStringLiteral("web"); }

private:
    ApiReply Dispatch(const ApiRequest& request);
    NotebookUser Authenticate(const ApiRequest& request);
    // The notebook for the authenticated user in the session of that name.
    Notebook& Open(const QString& sessionName);
    // The name of the user's own open session of a key in the path; 404 for any other.
    QString SessionName(const QString& keyText);

    // Constant after construction.
    const ConnectionSettings mSettings;
    const QString mLibraryPath;

    std::shared_ptr<Database> mDatabase;
    NotebookUser mUser;
    std::shared_ptr<Notebook> mNotebook;
};

}  // namespace qvsearch::host
