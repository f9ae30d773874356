#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <optional>

#include "host/db/ConnectionSettings.h"

namespace qvsearch::host {

class Database;

// Connects a Database to a SQLite notebook file. Every SQLite connection is set up alike: it
// waits up to the busy timeout for another connection's write lock, has the per-connection
// functions (a Unicode lower(), qv_current_action()), and runs in WAL mode (readers beside one
// writer) with synchronous=NORMAL.
class SqliteConnector {
public:
    // Opens the Qt connection connectionName to settings.sqlitePath. Raises Error (source) when
    // no file is given, the file is missing while settings.mustExist, or it cannot be opened.
    static QSqlDatabase Open(const ConnectionSettings& settings, const QString& connectionName,
                             const QString& source);
    // Sets up database's open connection. currentAction is the database's open action, which
    // qv_current_action() reads; it must outlive the connection.
    static void SetUp(Database& database, const std::optional<int32_t>* currentAction,
                      const QString& source);
};

}  // namespace qvsearch::host
