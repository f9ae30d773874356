#include "host/server/ApiError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qvsearch::host {

QByteArray ApiError::Body() const {
    QJsonObject error{{QStringLiteral("number"), static_cast<qint64>(Number())},
                      {QStringLiteral("source"), Source()},
                      {QStringLiteral("description"), Description()}};
    if (mColumn) error.insert(QStringLiteral("column"), static_cast<qint64>(*mColumn));
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), error}})
        .toJson(QJsonDocument::Compact);
}

ApiError ApiError::FromModel(const Error& error) {
    const QString& description = error.Description();
    // The database layer puts the driver's code first ("[40001] ..."); a busy notebook or a lost
    // server is worth retrying, any other database failure is the server's.
    if (description.startsWith(QLatin1Char('['))) {
        const bool retry = description.startsWith(QLatin1String("[5]")) ||
                           description.contains(QLatin1String("connection to the database"));
        return {retry ? 503 : 500, error};
    }
    if (description.contains(QLatin1String("connection to the database"))) return {503, error};
    return {422, error};
}

}  // namespace qvsearch::host
