#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "host/db/Backend.h"

namespace qvsearch::host {

class Database;

// Creates and upgrades the notebook schema of host/db/schema.sql on one database, with the
// backend's types: {pk} an INTEGER PRIMARY KEY that takes explicit keys, {ts} a UTC date-time
// ('YYYY-MM-DD HH:MM:SS' text in a TIMESTAMP column on SQLite, TIMESTAMPTZ(0) on PostgreSQL
// whose sessions run in UTC). Version 2 adds the search indexes and the
// audit triggers: after every INSERT or UPDATE of a criteria row (eln_collection_queries,
// eln_state_queries, eln_collection_type_queries) the new row goes to its qva_ table with
// action_key = qv_current_action(); outside an action the write fails. Version 3 replaces and
// adds indexes of the version table for the date and state searches. Version 4 rewrites the
// access view qvv_collection_access (same rows) so that SQLite filters it by grantee; version 5
// asks it per collection and grantee. Version 6 makes an open session name unique per user and
// gives PostgreSQL a key sequence per table (KeySpaces), for many programs at once. Version 9
// adds the access tokens of the HTTP server (AccessTokens). Version 10 (SQLite) keys the hit
// list's rows with keys the database never gives again (see SqliteHitListWrite). Version 11
// records the search that wrote a session's hit list and the one whose hits a saved list holds
// (HitListSearch).
class SchemaInstaller {
public:
    static constexpr int32_t kLatestVersion = 11;

    explicit SchemaInstaller(Database& database) : mDatabase(database) {}

    // The version recorded in qv_schema_version; 0 for a database without the schema.
    int32_t InstalledVersion();
    // Brings the database from its version up to targetVersion, one version per transaction
    // (joined to the caller's transaction when one is open). A database already there is left
    // as it is; one newer than this program raises Error.
    void Upgrade(int32_t targetVersion);

    // The statements that bring a database from version - 1 to version, for this backend.
    QStringList Statements(int32_t version);

    // The SQL script that creates an empty notebook of the latest version on backend, as
    // Upgrade would from nothing: every step's statements, each ended by ";", then the version
    // row. Installed with the library as the reference schema. Raises Error when the scratch
    // notebook it needs cannot be made.
    static QString ReferenceScript(Backend backend);

private:
    QStringList Statements(int32_t version, Backend backend);
    QStringList AuditTriggers(Backend backend);
    // The triggers that keep qv_collection_facts in step with qva_versions on every insert,
    // update and delete, whoever writes.
    QStringList FactsTriggers(Backend backend);
    void ApplyStep(int32_t version);

    Database& mDatabase;
};

}  // namespace qvsearch::host
