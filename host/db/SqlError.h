#pragma once

#include <QSqlError>
#include <QString>

#include "qvsearch/Error.h"

namespace qvsearch::host {

// Errors of the database layer: kObjectError with the driver's native code (SQLSTATE on
// PostgreSQL, the result code on SQLite) and its text in the description.
class SqlError {
public:
    static Error FromDriver(const QString& source, const QSqlError& error);
};

}  // namespace qvsearch::host
