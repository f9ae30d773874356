#pragma once

#include <QSqlDatabase>
#include <QString>

#include "host/db/ConnectionSettings.h"

namespace qvsearch::host {

class Database;

// Connects a Database to a PostgreSQL database. Every PostgreSQL connection is set up alike:
// its session runs in UTC with standard-conforming strings, in the notebook's schema (made when
// missing), and the database must fold Unicode case in lower().
class PostgresConnector {
public:
    // Opens the Qt connection connectionName for settings.postgresConnInfo (libpq key=value;
    // the keys Qt has no setter for are passed as connect options). Raises Error (source) when
    // the server cannot be reached or refuses the connection.
    static QSqlDatabase Open(const ConnectionSettings& settings, const QString& connectionName,
                             const QString& source);
    // Sets up database's open session. Raises Error when the schema name is no plain name or
    // the database does not fold Unicode case.
    static void SetUp(Database& database, const QString& source);
};

}  // namespace qvsearch::host
