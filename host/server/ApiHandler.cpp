/*
 * Answers one API request. Handle wraps Dispatch and turns any exception into a JSON error reply.
 * Dispatch checks the path prefix, authenticates the bearer token on a newly opened database, and
 * routes by the first path segment to the user, the search and field requests, or the sessions.
 * Authenticate must run first: it sets mDatabase and mUser, which Open and SessionName read.
 * Stream runs a streamed body writer and ends its pipe as finished or failed.
 */
#include "host/server/ApiHandler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

#include "host/db/Database.h"
#include "host/model/AccessTokens.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/server/ApiError.h"
#include "host/server/ApiJson.h"
#include "host/server/BodyPipe.h"
#include "host/server/SearchRequests.h"
#include "host/server/SessionRequests.h"

namespace qvsearch::host {

namespace {

Q_LOGGING_CATEGORY(lcServer, "qvsearch.server")

const QString kApiPrefix = QStringLiteral("/api/v1/");

// A 401 reply carries the Bearer challenge, naming the scheme the client should send.
ApiReply ErrorReply(const ApiError& error) {
    ApiReply reply;
    reply.status = error.Status();
    reply.body = error.Body();
    if (error.Status() == 401) {
        reply.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"qvsearch\"");
    }
    return reply;
}

// Method and path are cut to 10 and 200 characters, so the message stays short whatever the client
// sends.
ApiError MethodNotAllowed(const ApiRequest& request) {
    return {405, ApiError::kMethodNotAllowed,
            QStringLiteral("%1 is not allowed on %2")
                .arg(QString::fromLatin1(request.method.left(10)), request.path.left(200))};
}

ConnectionSettings ExistingNotebook(ConnectionSettings settings) {
    // A SQLite notebook that is not there must not be created by a request.
    if (settings.backend == Backend::kSqlite) settings.mustExist = true;
    return settings;
}

}  // namespace

ApiHandler::ApiHandler(ConnectionSettings settings, QString libraryPath)
    : mSettings(ExistingNotebook(std::move(settings))), mLibraryPath(std::move(libraryPath)) {}

// Releases the notebook before the database it was opened on.
ApiHandler::~ApiHandler() {
    mNotebook.reset();
    mDatabase.reset();
}

ApiReply ApiHandler::Handle(const ApiRequest& request) noexcept {
    try {
        return Dispatch(request);
    } catch (const ApiError& error) {
        return ErrorReply(error);
    } catch (const Error& error) {
        // Only model and component errors are logged; the API's refusals are not.
        qCInfo(lcServer) << "request failed:" << error.Source() << error.Description();
        return ErrorReply(ApiError::FromModel(error));
    } catch (const std::exception& error) {
        return ErrorReply({500, Error::kObjectError, QString::fromLocal8Bit(error.what())});
    } catch (...) {
        return ErrorReply({500, Error::kObjectError, QStringLiteral("unexpected failure")});
    }
}

void ApiHandler::Stream(const std::function<void(BodyPipe&)>& writeBody, BodyPipe& pipe) noexcept {
    try {
        // Finish runs only after the writer returns; any failure calls Fail instead, so the body
        // is cut short rather than ended as if complete.
        writeBody(pipe);
        pipe.Finish();
    } catch (const Error& error) {
        qCWarning(lcServer) << "streamed reply failed:" << error.Description();
        pipe.Fail();
    } catch (...) {
        pipe.Fail();
    }
}

// The header is checked before any database is opened, so a request without usable credentials
// never opens a connection.
NotebookUser ApiHandler::Authenticate(const ApiRequest& request) {
    const QByteArray header = request.authorization.trimmed();
    if (header.isEmpty()) {
        throw ApiError(401, ApiError::kUnauthenticated,
                       QStringLiteral("the request carries no credentials: send "
                                      "\"Authorization: Bearer <token>\" (\"qvsearch token\" "
                                      "issues one)"));
    }
    if (!header.startsWith("Bearer ")) {
        throw ApiError(401, ApiError::kUnauthenticated,
                       QStringLiteral("the server takes bearer tokens only"));
    }
    // Skips the 7 characters of "Bearer " and trims: "Bearer  abc " gives "abc". The prefix check
    // is case-sensitive.
    const QString token = QString::fromLatin1(header.mid(7).trimmed());
    // A NUL in the token is refused with the same message as an unknown token.
    if (token.contains(QChar(0))) {
        throw ApiError(401, ApiError::kUnauthenticated,
                       QStringLiteral("the token is not valid (unknown, revoked or wrong)"));
    }
    // The request's own connection; Open and SessionName use it later.
    mDatabase = Database::Open(mSettings);
    const std::optional<NotebookUser> user = AccessTokens(*mDatabase).Authenticate(token);
    // Unknown, revoked and wrong tokens share one message, so the reply does not tell them apart.
    if (!user) {
        throw ApiError(401, ApiError::kUnauthenticated,
                       QStringLiteral("the token is not valid (unknown, revoked or wrong)"));
    }
    return *user;
}

Notebook& ApiHandler::Open(const QString& sessionName) {
    Notebook::Options options;
    options.login = mUser.login;
    options.sessionName = sessionName;
    options.libraryPath = mLibraryPath;
    // Each call replaces mNotebook, opened on this request's connection for the authenticated
    // login.
    mNotebook = Notebook::Open(mDatabase, options);
    return *mNotebook;
}

QString ApiHandler::SessionName(const QString& keyText) {
    const int32_t key = ApiJson::Key(keyText, QStringLiteral("session"));
    // The lookup is bound to mUser.key, so a key from another user finds nothing.
    const std::optional<QString> name = HostSession::OpenNameOf(*mDatabase, mUser.key, key);
    // Another user's session is answered exactly like one that does not exist.
    if (!name) throw ApiError::NotFound(QStringLiteral("there is no session %1").arg(key));
    return *name;
}

ApiReply ApiHandler::Dispatch(const ApiRequest& request) {
    if (!request.path.startsWith(kApiPrefix)) {
        throw ApiError::NotFound(
            QStringLiteral("there is nothing at %1").arg(request.path.left(200)));
    }
    // "/api/v1/sessions/12/x" gives ["sessions", "12", "x"]; the bare prefix gives [""], which
    // falls through to 404.
    const QStringList parts = request.path.mid(kApiPrefix.size()).split(QLatin1Char('/'));
    // Every path under the prefix needs a valid token, even one that turns out to be unknown;
    // paths outside the prefix are 404 without one.
    mUser = Authenticate(request);
    const QByteArray& method = request.method;
    const qsizetype n = parts.size();
    // split returns at least one part, so first() always exists.
    const QString& first = parts.first();

    if (n == 1 && first == QLatin1String("me")) {
        if (method != "GET") throw MethodNotAllowed(request);
        return ApiJson::Reply(QJsonObject{{QStringLiteral("login"), mUser.login},
                                          {QStringLiteral("userKey"), mUser.key}});
    }
    if (first == QLatin1String("searches") || first == QLatin1String("fields")) {
        if (!SearchRequests::Serves(parts)) {
            throw ApiError::NotFound(
                QStringLiteral("there is nothing at %1").arg(request.path.left(200)));
        }
        // An unknown path is 404 before a wrong method is 405.
        if (!SearchRequests::Allows(parts, method)) throw MethodNotAllowed(request);
        // Search and field requests run in the default "web" session.
        return SearchRequests(Open(DefaultSessionName()), request).Answer(parts);
    }
    if (first == QLatin1String("sessions")) {
        if (n == 1) {
            if (method == "GET") {
                QJsonArray sessions;
                for (const HostSession::Named& s : HostSession::OpenNamed(*mDatabase, mUser.key)) {
                    sessions.append(
                        QJsonObject{{QStringLiteral("key"), s.key},
                                    {QStringLiteral("name"), s.name},
                                    {QStringLiteral("started"), ApiJson::UtcValue(s.started)}});
                }
                return ApiJson::Reply(sessions);
            }
            if (method != "POST") throw MethodNotAllowed(request);
            const QJsonObject body = ApiJson::Object(request.body);
            ApiJson::OnlyMembers(body, {QStringLiteral("name")}, QStringLiteral("a new session"));
            const QString name =
                ApiJson::Text(body, QStringLiteral("name"), 100).value_or(QString());
            // A blank name, after trimming, is refused with 400 before any notebook is opened.
            if (name.trimmed().isEmpty()) {
                throw ApiError::BadRequest(QStringLiteral("a session wants a \"name\""));
            }
            Notebook& notebook = Open(name.trimmed());
            // Opening by name resumes a session of that name (200) or starts a new one (201).
            return ApiJson::Reply(QJsonObject{{QStringLiteral("key"), notebook.Session().Key()},
                                              {QStringLiteral("name"), notebook.Session().Name()}},
                                  notebook.Session().WasResumed() ? 200 : 201);
        }
        if (!SessionRequests::Serves(parts)) {
            throw ApiError::NotFound(
                QStringLiteral("there is nothing at %1").arg(request.path.left(200)));
        }
        if (!SessionRequests::Allows(parts, method)) throw MethodNotAllowed(request);
        // The session key is checked against the user before the notebook is opened; a key the
        // user does not own is 404.
        const QString name = SessionName(parts.at(1));
        return SessionRequests(Open(name), request).Answer(parts.at(2));
    }
    // Any other first segment is 404.
    throw ApiError::NotFound(QStringLiteral("there is nothing at %1").arg(request.path.left(200)));
}

}  // namespace qvsearch::host
