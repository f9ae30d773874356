#pragma once

#include <QSqlError>
#include <QString>

#include "host/db/ConnectionSettings.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

// Errors of the database layer: kObjectError with the driver's native code (SQLSTATE on
// PostgreSQL, the result code on SQLite) and its text in the description.
class SqlError {
public:
    static Error FromDriver(const QString& source, const QSqlError& error);
    // The failure of a statement on a connection of settings, as FromDriver, with the two a
    // user can act on said in words: a SQLite notebook that stayed busy for the whole busy
    // timeout (another program writing), and a PostgreSQL connection that is gone (the server
    // process terminated or shut down, the network cut), whose transaction went with it.
    static Error FromStatement(const QString& source, const QSqlError& error,
                               const ConnectionSettings& settings);
};

}  // namespace qvsearch::host
