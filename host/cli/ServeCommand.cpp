/*
 * Starts the HTTP server for the notebook. It parses and checks --listen and --workers, and
 * refuses a non-loopback address for SQLite unless --allow-remote is given. It opens and closes
 * the notebook once to surface setup errors, then hands the connection settings to ApiServer. It
 * reports the bound address on standard error and the port on standard output, and then blocks in
 * the Qt event loop.
 */
#include "host/cli/ServeCommand.h"

#include <QCoreApplication>
#include <QHostAddress>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/db/Database.h"
#include "host/model/Notebook.h"
#include "host/server/ApiServer.h"

namespace qvsearch::host {

namespace {

struct ListenAddress {
    QHostAddress address;
    quint16 port = 0;
};

ListenAddress ParseListen(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    // With no colon, ok stays false, so text like "8470" alone is rejected below.
    const uint port = colon < 0 ? 0 : text.mid(colon + 1).toUInt(&ok);
    QString host = colon < 0 ? QString() : text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    const QHostAddress address(host);
    // An empty or malformed host gives a null QHostAddress. A non-numeric port fails toUInt. A
    // port above 65535 would not fit quint16. All three end in the same usage error.
    if (!ok || port > 65535 || address.isNull()) {
        throw CliUsageError(
            QStringLiteral("--listen wants ADDRESS:PORT such as 127.0.0.1:8470, not \"%1\"")
                .arg(text));
    }
    return {address, static_cast<quint16>(port)};
}

}  // namespace

void ServeCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addOption({QStringLiteral("listen"),
                      QStringLiteral("The address and port to listen on (default "
                                     "127.0.0.1:8470; port 0 takes any free port)."),
                      QStringLiteral("ADDRESS:PORT"), QStringLiteral("127.0.0.1:8470")});
    parser.addOption({QStringLiteral("workers"),
                      QStringLiteral("Requests handled at once, each on a connection of its own "
                                     "(default 8)."),
                      QStringLiteral("N"), QStringLiteral("8")});
    parser.addOption({QStringLiteral("allow-remote"),
                      QStringLiteral("Serve a SQLite notebook on an address other than loopback "
                                     "(its file's permissions are then no longer the boundary).")});
}

int ServeCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("serve takes no arguments"));
    }
    const ListenAddress listen = ParseListen(parser.value(QStringLiteral("listen")));
    bool ok = false;
    const int workers = parser.value(QStringLiteral("workers")).toInt(&ok);
    // Both non-numbers (ok false) and values outside 1..256 are rejected before any server or
    // notebook work is done.
    if (!ok || workers < 1 || workers > 256) {
        throw CliUsageError(QStringLiteral("--workers wants a number from 1 to 256"));
    }
    const ConnectionSettings settings = context.Settings();
    // The loopback rule applies only to SQLite. Other backends may listen anywhere without
    // --allow-remote.
    if (settings.backend == Backend::kSqlite && !listen.address.isLoopback() &&
        !parser.isSet(QStringLiteral("allow-remote"))) {
        throw CliUsageError(
            QStringLiteral(
                "a SQLite notebook is served on loopback only (127.0.0.1 or ::1): its users are "
                "not the server's to check; give --allow-remote to serve it on %1 anyway")
                .arg(listen.address.toString()));
    }
    // The notebook is opened once first, so that a missing notebook, an old schema (upgraded
    // here) or a connecting role that may not act for others is said at once.
    context.OpenNotebook();
    // The name is read while the notebook is still open. The server opens connections of its own
    // from the settings.
    const QString name = context.NotebookName();
    context.CloseNotebook();

    ApiServer::Options options;
    options.settings = settings;
    options.workers = workers;
    ApiServer server(options);
    // A return of 0 is treated as failure. Otherwise the port returned is the one actually bound,
    // which differs from listen.port when 0 was asked for.
    const quint16 port = server.Listen(listen.address, listen.port);
    if (port == 0) {
        throw Error(Error::kObjectError, QStringLiteral("qvsearch serve"),
                    QStringLiteral("cannot listen on %1:%2")
                        .arg(listen.address.toString())
                        .arg(listen.port));
    }
    QTextStream& err = context.Err();
    err << "Serving " << name << " at http://"
        << (listen.address.protocol() == QAbstractSocket::IPv6Protocol
                ? QLatin1Char('[') + listen.address.toString() + QLatin1Char(']')
                : listen.address.toString())
        << ":" << port << "/ with " << workers << " workers";
    if (settings.backend == Backend::kSqlite && listen.address.isLoopback()) {
        err << " (a SQLite notebook: loopback only)";
    }
    err << "." << Qt::endl;
    // A test or a supervisor reads the port from here when it asked for any free one.
    context.Out() << "port " << port << Qt::endl;
    // Runs until the process is stopped: a request cut off by that is a transaction the
    // database rolls back, as for a command line that is killed.
    return QCoreApplication::exec();
}

}  // namespace qvsearch::host
