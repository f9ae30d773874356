#include "host/db/SqliteConnector.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>

#include "host/db/Database.h"
#include "host/db/SqlError.h"
#include "qvsearch/SqliteFunctions.h"

namespace qvsearch::host {

QSqlDatabase SqliteConnector::Open(const ConnectionSettings& settings,
                                   const QString& connectionName, const QString& source) {
    if (settings.sqlitePath.isEmpty()) {
        throw Error(Error::kObjectError, source, QStringLiteral("no SQLite file given"));
    }
    if (settings.mustExist && !QFileInfo::exists(settings.sqlitePath)) {
        throw Error(Error::kObjectError, source,
                    QStringLiteral("notebook file not found: %1").arg(settings.sqlitePath));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(settings.sqlitePath);
    // A connection that finds the notebook locked by another writer waits for it this long.
    db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(0, settings.busyTimeoutMs)));
    if (!db.open()) {
        const Error cause = SqlError::FromDriver(source, db.lastError());
        throw Error(Error::kObjectError, source,
                    QStringLiteral("cannot open the notebook file %1: %2")
                        .arg(settings.sqlitePath, cause.Description()));
    }
    return db;
}

void SqliteConnector::SetUp(Database& database, const std::optional<int32_t>* currentAction,
                            const QString& source) {
    // The library's SQL functions go on the driver's own connection handle.
    const QVariant handle = database.QtDatabase().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw Error(Error::kObjectError, source,
                    QStringLiteral("the SQLite driver gives no connection handle"));
    }
    try {
        SqliteFunctions::Register(*static_cast<sqlite3* const*>(handle.constData()), currentAction);
    } catch (const Error& error) {
        throw Error(error.Number(), source, error.Description());
    }
    // Readers run beside one writer in WAL mode, which the file keeps once it is set; a file
    // in memory has no journal to change. Changing the mode waits for other connections.
    if (database.Settings().sqlitePath != QLatin1String(":memory:")) {
        const QString mode = database.Run(QStringLiteral("PRAGMA journal_mode"), {}, source, 1)
                                 .Rows()
                                 .at(0)
                                 .at(0)
                                 .toString();
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            database.ExecuteNative(QStringLiteral("PRAGMA journal_mode=WAL"), source);
        }
    }
    // In WAL mode a commit is durable at the next checkpoint rather than at once; the file
    // cannot be corrupted by a crash either way.
    database.ExecuteNative(QStringLiteral("PRAGMA synchronous=NORMAL"), source);
}

}  // namespace qvsearch::host
