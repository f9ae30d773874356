/*
 * Opens a QPSQL connection from a libpq-style connection string and prepares its session. Open
 * moves host, port, dbname, user and password into the QSqlDatabase setters and passes the other
 * items of the parsed string on as connect options. A failed open becomes an Error that names the
 * settings. SetUp runs on the opened Database. It fixes the session's time zone and string rules,
 * selects the configured schema (creating it when absent) and rejects a database whose lower()
 * does not fold non-ASCII letters.
 */
#include "host/db/PostgresConnector.h"

#include <QStringList>

#include "host/db/ConnInfo.h"
#include "host/db/Database.h"
#include "host/db/SqlError.h"
#include "host/db/SqlValues.h"

namespace qvsearch::host {

QSqlDatabase PostgresConnector::Open(const ConnectionSettings& settings,
                                     const QString& connectionName, const QString& source) {
    ConnInfo info = ConnInfo::Parse(settings.postgresConnInfo);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(info.Take(QStringLiteral("host")));
    const QString port = info.Take(QStringLiteral("port"));
    // With no port given, the driver's default stays in place.
    if (!port.isEmpty()) db.setPort(port.toInt());
    db.setDatabaseName(info.Take(QStringLiteral("dbname")));
    db.setUserName(info.Take(QStringLiteral("user")));
    db.setPassword(info.Take(QStringLiteral("password")));
    // QPSQL joins its options with blanks; the values are quoted as libpq wants them.
    QStringList options;
    // Each item is written out through a ConnInfo of its own, so its value gets the same quoting
    // as a whole connection string would give it.
    for (const auto& [key, value] : info.GetItems()) {
        ConnInfo one;
        one.Set(key, value);
        options << one.ToString();
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        // The driver's error is converted first, so its description becomes part of the message
        // that names the settings.
        const Error cause = SqlError::FromDriver(source, db.lastError());
        throw Error(Error::kObjectError, source,
                    QStringLiteral("cannot connect to %1: %2")
                        .arg(settings.Describe(), cause.Description()));
    }
    return db;
}

void PostgresConnector::SetUp(Database& database, const QString& source) {
    // Dates are stored in UTC; string literals take backslashes as they are.
    database.ExecuteNative(QStringLiteral("SET TIME ZONE 'UTC'"), source);
    database.ExecuteNative(QStringLiteral("SET standard_conforming_strings = on"), source);
    database.ExecuteNative(QStringLiteral("SET client_min_messages = warning"), source);
    const QString schema = database.Settings().postgresSchema;
    if (!schema.isEmpty()) {
        // The schema name is spliced into SQL text below, where it cannot be a bound parameter, so
        // it must be a plain identifier.
        SqlValues::RequireIdentifier(source, schema);
        // A role without CREATE on the database may still use a schema that exists (PostgreSQL
        // checks that right before it looks whether the schema is there).
        const bool exists =
            database
                .Run(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = :schema"),
                     {{QStringLiteral(":schema"), schema}}, source, 1)
                .Rows()
                .at(0)
                .at(0)
                .toInt() > 0;
        // Created only when missing. IF NOT EXISTS still covers another connection creating it
        // between the check and this statement.
        if (!exists) {
            database.ExecuteNative(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema),
                                   source);
        }
        // Unqualified table names in later statements resolve in this schema.
        database.ExecuteNative(QStringLiteral("SET search_path TO %1").arg(schema), source);
    }
    // Checks that lower() maps the three uppercase umlauts to their lowercase forms. Any other
    // result raises an error that quotes what came back.
    const QString folded = database.Run(QStringLiteral("SELECT lower('ÄÖÜ')"), {}, source, 1)
                               .Rows()
                               .at(0)
                               .at(0)
                               .toString();
    if (folded != QStringLiteral("äöü")) {
        throw Error(Error::kObjectError, source,
                    QStringLiteral("the PostgreSQL database does not fold Unicode case "
                                   "(lower('ÄÖÜ') gives '%1'): create it with ENCODING "
                                   "'UTF8' and LC_CTYPE 'C.UTF-8'")
                        .arg(folded));
    }
}

}  // namespace qvsearch::host
