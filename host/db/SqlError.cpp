#include "host/db/SqlError.h"

#include <algorithm>

namespace qvsearch::host {

Error SqlError::FromDriver(const QString& source, const QSqlError& error) {
    // QPSQL gives "ERROR:  message", then LINE and CONTEXT lines and "(SQLSTATE)"; the message
    // line is the one for people, the code goes in front.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    for (const QLatin1String prefix : {QLatin1String("ERROR:"), QLatin1String("FATAL:")}) {
        if (text.startsWith(prefix)) text = text.mid(prefix.size()).trimmed();
    }
    const QString code = error.nativeErrorCode();
    const QString codeSuffix = QStringLiteral("(%1)").arg(code);
    if (!code.isEmpty() && text.endsWith(codeSuffix)) text.chop(codeSuffix.size());
    text = text.trimmed();
    if (text.isEmpty()) text = QStringLiteral("unknown database error");
    const QString description = code.isEmpty() ? text : QStringLiteral("[%1] %2").arg(code, text);
    return {Error::kObjectError, source, description};
}

namespace {

// SQLITE_BUSY after the busy timeout.
bool IsBusy(const QSqlError& error, Backend backend) {
    return backend == Backend::kSqlite && error.nativeErrorCode() == QLatin1String("5");
}

// Connection exceptions (class 08), the server shutting down or not accepting connections, and
// what libpq says when the socket is gone before the server could.
bool IsLostConnection(const QSqlError& error, Backend backend) {
    if (backend != Backend::kPostgres) return false;
    const QString code = error.nativeErrorCode();
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
           code == QLatin1String("57P02") || code == QLatin1String("57P03") ||
           error.databaseText().contains(QLatin1String("server closed the connection")) ||
           error.databaseText().contains(QLatin1String("no connection to the server"));
}

}  // namespace

Error SqlError::FromStatement(const QString& source, const QSqlError& error,
                              const ConnectionSettings& settings) {
    const Error failure = FromDriver(source, error);
    if (IsBusy(error, settings.backend)) {
        return {failure.Number(), source,
                QStringLiteral("[5] the notebook is busy: another program has been writing to it "
                               "for more than %1 seconds (database is locked); try again when it "
                               "has finished")
                    .arg(QString::number(std::max(0, settings.busyTimeoutMs) / 1000.0))};
    }
    if (IsLostConnection(error, settings.backend)) {
        return {failure.Number(), source,
                QStringLiteral("the connection to the database server was lost (%1): the change "
                               "in progress was not made; run the command again")
                    .arg(failure.Description())};
    }
    return failure;
}

}  // namespace qvsearch::host
