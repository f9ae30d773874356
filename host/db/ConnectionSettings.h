#pragma once

#include <QString>
#include <cstdint>

#include "host/db/Backend.h"
#include "qvsearch/Types.h"

namespace qvsearch::host {

// Where a notebook lives and how the component should query it.
struct ConnectionSettings {
    Backend backend = Backend::kSqlite;
    QString sqlitePath;        // SQLite: the notebook file
    QString postgresConnInfo;  // PostgreSQL: a libpq key=value connection string
    QString postgresSchema;    // PostgreSQL: schema to use (created if missing); "" = public
    int32_t databaseKind = kDatabaseKindSetOperators;  // 1 or 2; anything else is refused
    bool mustExist = false;  // SQLite: refuse a missing file instead of creating it
    // SQLite: how long a connection waits for another connection's write lock before it
    // reports the notebook busy.
    int32_t busyTimeoutMs = 30000;

    // "path/to/file.db" or "sqlite:path" for SQLite; "postgresql://user@host:port/db?..." or
    // "postgres://..." (a URI) or "host=... dbname=..." (libpq key=value) for PostgreSQL. The
    // items "kind" and "schema" (URI query items or keys) are taken out here; "kind" may also
    // follow a SQLite path as "?kind=2". Raises Error for an unusable text or a kind other
    // than 1 or 2.
    static ConnectionSettings FromUrl(const QString& url);

    // The connection described without its password, for messages and logs.
    QString Describe() const;
};

}  // namespace qvsearch::host
