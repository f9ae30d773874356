#include "host/db/SchemaInstaller.h"

#include <QRegularExpression>

#include "host/db/Database.h"
#include "host/db/KeySpaces.h"
#include "host/db/SchemaText.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("Database.EnsureSchema");

struct AuditedTable {
    const char* table;
    const char* auditTable;
};

constexpr AuditedTable kAuditedTables[] = {
    {"eln_collection_queries", "qva_collection_queries"},
    {"eln_state_queries", "qva_state_queries"},
    {"eln_collection_type_queries", "qva_collection_type_queries"},
};

// The statements of schema.sql, by version: the text between "-- schema version N" lines,
// split at lines holding only ";;", without comment lines.
QStringList SchemaStatements(int32_t version) {
    static const QRegularExpression marker(QStringLiteral("^--\\s*schema version\\s+(\\d+)\\s*$"));
    QStringList statements;
    int32_t current = 1;
    QString piece;
    const auto flush = [&]() {
        if (!piece.trimmed().isEmpty() && current == version) statements << piece.trimmed();
        piece.clear();
    };
    for (const QString& line : QString::fromUtf8(kSchemaSql).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const QRegularExpressionMatch match = marker.match(trimmed);
        if (match.hasMatch()) {
            flush();
            current = match.captured(1).toInt();
        } else if (trimmed == QLatin1String(";;")) {
            flush();
        } else if (!trimmed.startsWith(QStringLiteral("--"))) {
            piece += line + QLatin1Char('\n');
        }
    }
    flush();
    return statements;
}

QString FillTypes(QString statement, Backend backend) {
    // On PostgreSQL a date-time column holds an instant; the session's zone is UTC, so texts and
    // TIMESTAMP literals without a zone are UTC, and the driver reads values with their offset
    // (a TIMESTAMP WITHOUT TIME ZONE would be read as a local time of the machine, which may not
    // exist there).
    statement.replace(QStringLiteral("{pk}"), QStringLiteral("INTEGER PRIMARY KEY"));
    statement.replace(QStringLiteral("{ts}"), backend == Backend::kSqlite
                                                  ? QStringLiteral("TIMESTAMP")
                                                  : QStringLiteral("TIMESTAMPTZ(0)"));
    return statement;
}

// Recomputes the facts of the collections whose versions match condition (on qva_versions,
// without alias) from their versions, as an upsert: a concurrent writer of the same collection
// waits for the row (PostgreSQL) instead of inserting it twice. The back-fill and the triggers
// run the same statement, so the facts are one definition.
QString FactsUpsert(const QString& condition) {
    return QStringLiteral(
               "INSERT INTO qv_collection_facts(collection_key, first_version_key, created,"
               " last_edit_key, modified, first_action, first_transition)"
               " SELECT k.collection_key, k.first_key, f.action_date, k.last_edit_key,"
               " e.action_date, k.first_action, k.first_transition"
               " FROM (SELECT collection_key, MIN(primary_key) AS first_key,"
               " MAX(CASE WHEN transition_type_key IS NULL THEN primary_key END) AS last_edit_key,"
               " MIN(action_date) AS first_action,"
               " MIN(CASE WHEN transition_type_key IS NULL THEN NULL ELSE action_date END)"
               " AS first_transition"
               " FROM qva_versions WHERE %1 GROUP BY collection_key) k"
               " JOIN qva_versions f ON f.primary_key = k.first_key"
               " LEFT JOIN qva_versions e ON e.primary_key = k.last_edit_key"
               " WHERE 1 = 1"
               " ON CONFLICT (collection_key) DO UPDATE SET"
               " first_version_key = excluded.first_version_key, created = excluded.created,"
               " last_edit_key = excluded.last_edit_key, modified = excluded.modified,"
               " first_action = excluded.first_action,"
               " first_transition = excluded.first_transition")
        .arg(condition);
}

// The facts of one collection again, and no row once it has no version left.
QStringList FactsRefresh(const QString& key) {
    return {FactsUpsert(QStringLiteral("collection_key = ") + key),
            QStringLiteral("DELETE FROM qv_collection_facts WHERE collection_key = %1"
                           " AND NOT EXISTS (SELECT 1 FROM qva_versions v"
                           " WHERE v.collection_key = %1)")
                .arg(key)};
}

// A new version merges into its collection's facts without reading the other versions: it can
// only lower the first key and the earliest dates and raise the latest edit.
QString FactsMergeInsert() {
    return QStringLiteral(
        "INSERT INTO qv_collection_facts(collection_key, first_version_key, created,"
        " last_edit_key, modified, first_action, first_transition)"
        " VALUES (NEW.collection_key, NEW.primary_key, NEW.action_date,"
        " CASE WHEN NEW.transition_type_key IS NULL THEN NEW.primary_key END,"
        " CASE WHEN NEW.transition_type_key IS NULL THEN NEW.action_date END,"
        " NEW.action_date,"
        " CASE WHEN NEW.transition_type_key IS NULL THEN NULL ELSE NEW.action_date END)"
        " ON CONFLICT (collection_key) DO UPDATE SET"
        " first_version_key = CASE WHEN excluded.first_version_key <"
        " qv_collection_facts.first_version_key THEN excluded.first_version_key"
        " ELSE qv_collection_facts.first_version_key END,"
        " created = CASE WHEN excluded.first_version_key < qv_collection_facts.first_version_key"
        " THEN excluded.created ELSE qv_collection_facts.created END,"
        " last_edit_key = CASE WHEN qv_collection_facts.last_edit_key IS NULL"
        " OR excluded.last_edit_key > qv_collection_facts.last_edit_key"
        " THEN COALESCE(excluded.last_edit_key, qv_collection_facts.last_edit_key)"
        " ELSE qv_collection_facts.last_edit_key END,"
        " modified = CASE WHEN qv_collection_facts.last_edit_key IS NULL"
        " OR excluded.last_edit_key > qv_collection_facts.last_edit_key"
        " THEN COALESCE(excluded.modified, qv_collection_facts.modified)"
        " ELSE qv_collection_facts.modified END,"
        " first_action = CASE WHEN excluded.first_action < qv_collection_facts.first_action"
        " THEN excluded.first_action ELSE qv_collection_facts.first_action END,"
        " first_transition = CASE WHEN qv_collection_facts.first_transition IS NULL"
        " OR excluded.first_transition < qv_collection_facts.first_transition"
        " THEN COALESCE(excluded.first_transition, qv_collection_facts.first_transition)"
        " ELSE qv_collection_facts.first_transition END");
}

// Rebuilds eln_hit_lists with a key the database chooses and never gives again, the rows kept
// (the session index too), and a trigger that gives an updated row a new key. Together they make
// a row's key name one content for good: SqliteHitListWrite relies on it.
QStringList KeyedHitList() {
    return {QStringLiteral("CREATE TABLE qv_hit_lists_keyed (hit_key INTEGER PRIMARY KEY "
                           "AUTOINCREMENT, session_key INTEGER NOT NULL, collection_key INTEGER "
                           "NOT NULL, section_key INTEGER)"),
            QStringLiteral("INSERT INTO qv_hit_lists_keyed(session_key, collection_key, "
                           "section_key) SELECT session_key, collection_key, section_key FROM "
                           "eln_hit_lists"),
            QStringLiteral("DROP TABLE eln_hit_lists"),
            QStringLiteral("ALTER TABLE qv_hit_lists_keyed RENAME TO eln_hit_lists"),
            QStringLiteral("CREATE INDEX eln_hit_lists_session ON eln_hit_lists (session_key, "
                           "collection_key, section_key)"),
            QStringLiteral("CREATE TRIGGER eln_hit_lists_rekey AFTER UPDATE ON eln_hit_lists FOR "
                           "EACH ROW BEGIN DELETE FROM eln_hit_lists WHERE hit_key = NEW.hit_key; "
                           "INSERT INTO eln_hit_lists(session_key, collection_key, section_key) "
                           "VALUES (NEW.session_key, NEW.collection_key, NEW.section_key); END")};
}

QString OutsideActionMessage(const QString& table) {
    return QStringLiteral("%1 is written only inside an action: no action is open").arg(table);
}

}  // namespace

int32_t SchemaInstaller::InstalledVersion() {
    const QString exists =
        mDatabase.GetBackend() == Backend::kSqlite
            ? QStringLiteral(
                  "SELECT COUNT(*) FROM sqlite_master"
                  " WHERE type = 'table' AND name = 'qv_schema_version'")
            : QStringLiteral(
                  "SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema()"
                  " AND tablename = 'qv_schema_version'");
    if (mDatabase.QueryValue(exists).toInt() == 0) return 0;
    return mDatabase.QueryValue(QStringLiteral("SELECT MAX(version) FROM qv_schema_version"))
        .toInt();
}

void SchemaInstaller::Upgrade(int32_t targetVersion) {
    const int32_t installed = InstalledVersion();
    if (installed > kLatestVersion) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the notebook's schema version %1 is newer than this "
                                   "program's (%2)")
                        .arg(installed)
                        .arg(kLatestVersion));
    }
    for (int32_t version = installed + 1; version <= targetVersion && version <= kLatestVersion;
         ++version) {
        ApplyStep(version);
    }
}

void SchemaInstaller::ApplyStep(int32_t version) {
    const bool ownTransaction = !mDatabase.InTransaction();
    if (ownTransaction) mDatabase.BeginTrans();
    try {
        for (const QString& statement : Statements(version)) {
            mDatabase.ExecuteNative(statement, kSource);
        }
        mDatabase.ExecuteNative(QStringLiteral("DELETE FROM qv_schema_version"), kSource);
        mDatabase.ExecuteNative(
            QStringLiteral("INSERT INTO qv_schema_version(version) VALUES(%1)").arg(version),
            kSource);
        if (ownTransaction) mDatabase.CommitTrans();
    } catch (...) {
        if (ownTransaction && mDatabase.InTransaction()) {
            try {
                mDatabase.RollbackTrans();
            } catch (const Error&) {
                // The first error is the one to report.
            }
        }
        throw;
    }
}

QStringList SchemaInstaller::Statements(int32_t version) {
    return Statements(version, mDatabase.GetBackend());
}

QString SchemaInstaller::ReferenceScript(Backend backend) {
    // The statements of each step are what Upgrade would run on backend; the audit triggers read
    // the audit tables' columns, which are the same on both backends, from a scratch notebook
    // in memory brought to each version in turn.
    ConnectionSettings scratch;
    scratch.backend = Backend::kSqlite;
    scratch.sqlitePath = QStringLiteral(":memory:");
    const std::shared_ptr<Database> database = Database::Open(scratch);
    SchemaInstaller installer(*database);
    QString script;
    for (int32_t version = 1; version <= kLatestVersion; ++version) {
        script += QStringLiteral("-- schema version %1\n").arg(version);
        for (const QString& statement : installer.Statements(version, backend)) {
            script += statement + QStringLiteral(";\n\n");
        }
        installer.ApplyStep(version);
    }
    return script + QStringLiteral("INSERT INTO qv_schema_version(version) VALUES(%1);\n")
                        .arg(kLatestVersion);
}

QStringList SchemaInstaller::Statements(int32_t version, Backend backend) {
    QStringList statements;
    for (const QString& statement : SchemaStatements(version)) {
        statements << FillTypes(statement, backend);
    }
    if (version == 2) statements << AuditTriggers(backend);
    if (version == 6 && backend == Backend::kPostgres) {
        statements << KeySpaces::CreateSequences();
    }
    if (version == 10 && backend == Backend::kSqlite) statements << KeyedHitList();
    if (version == 8) {
        statements << FactsUpsert(QStringLiteral("1 = 1")) << FactsTriggers(backend);
        // The planner learns the new table's sizes now, not at the next automatic analysis.
        if (backend == Backend::kPostgres) {
            statements << QStringLiteral("ANALYZE qv_collection_facts");
        }
    }
    return statements;
}

QStringList SchemaInstaller::FactsTriggers(Backend backend) {
    QStringList statements;
    if (backend == Backend::kSqlite) {
        const auto trigger = [](const char* name, const char* event, const QStringList& body) {
            return QStringLiteral(
                       "CREATE TRIGGER qva_versions_facts_%1 AFTER %2 ON qva_versions"
                       " FOR EACH ROW BEGIN %3; END")
                .arg(QString::fromLatin1(name), QString::fromLatin1(event),
                     body.join(QStringLiteral("; ")));
        };
        statements << trigger("insert", "INSERT", {FactsMergeInsert()});
        statements << trigger("update", "UPDATE",
                              FactsRefresh(QStringLiteral("OLD.collection_key")) +
                                  FactsRefresh(QStringLiteral("NEW.collection_key")));
        statements << trigger("delete", "DELETE",
                              FactsRefresh(QStringLiteral("OLD.collection_key")));
        return statements;
    }
    // PostgreSQL: a recomputation first locks the collection's facts row, so that it reads the
    // versions that concurrent writers of the same collection committed before it (each
    // statement of a READ COMMITTED transaction sees what was committed when it began).
    const auto refresh = [](const char* key) {
        return QStringLiteral(
                   "PERFORM 1 FROM qv_collection_facts WHERE collection_key = %1"
                   " FOR UPDATE; ")
                   .arg(QString::fromLatin1(key)) +
               FactsRefresh(QString::fromLatin1(key)).join(QStringLiteral("; ")) +
               QStringLiteral(";");
    };
    statements << QStringLiteral(
                      "CREATE OR REPLACE FUNCTION qva_versions_facts() RETURNS trigger"
                      " LANGUAGE plpgsql AS $$ BEGIN"
                      " IF TG_OP = 'INSERT' THEN %1;"
                      " ELSE %2"
                      " IF TG_OP = 'UPDATE' AND NEW.collection_key <> OLD.collection_key THEN %3"
                      " END IF; END IF; RETURN NULL; END $$")
                      .arg(FactsMergeInsert(), refresh("OLD.collection_key"),
                           refresh("NEW.collection_key"));
    statements << QStringLiteral(
        "CREATE TRIGGER qva_versions_facts AFTER INSERT OR UPDATE OR DELETE ON qva_versions"
        " FOR EACH ROW EXECUTE FUNCTION qva_versions_facts()");
    return statements;
}

QStringList SchemaInstaller::AuditTriggers(Backend backend) {
    QStringList statements;
    if (backend == Backend::kPostgres) {
        // The action key lives in a session setting that BeginAction sets and EndAction clears.
        statements << QStringLiteral(
            "CREATE OR REPLACE FUNCTION qv_current_action() RETURNS INTEGER LANGUAGE sql STABLE"
            " AS $$ SELECT CAST(NULLIF(current_setting('qvsearch.action_key', true), '')"
            " AS INTEGER) $$");
    }
    for (const AuditedTable& audited : kAuditedTables) {
        const QString table = QString::fromLatin1(audited.table);
        const QString auditTable = QString::fromLatin1(audited.auditTable);
        // The audit table's columns are action_key plus the criteria table's columns.
        QStringList columns =
            mDatabase
                .Run(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(auditTable), {}, kSource)
                .Names();
        columns.removeIf([](const QString& name) {
            return name.compare(QLatin1String("action_key"), Qt::CaseInsensitive) == 0;
        });
        QStringList newValues;
        for (const QString& column : columns) newValues << QStringLiteral("NEW.") + column;
        const QString insert =
            QStringLiteral("INSERT INTO %1(action_key, %2) VALUES (qv_current_action(), %3);")
                .arg(auditTable, columns.join(QStringLiteral(", ")),
                     newValues.join(QStringLiteral(", ")));
        const QString message = OutsideActionMessage(table);
        if (backend == Backend::kSqlite) {
            for (const char* event : {"INSERT", "UPDATE"}) {
                statements << QStringLiteral(
                                  "CREATE TRIGGER %1_audit_%2 AFTER %3 ON %1 FOR EACH ROW BEGIN"
                                  " SELECT RAISE(ABORT, '%4') WHERE qv_current_action() IS NULL;"
                                  " %5 END")
                                  .arg(table, QString::fromLatin1(event).toLower(),
                                       QString::fromLatin1(event), message, insert);
            }
        } else {
            statements << QStringLiteral(
                              "CREATE OR REPLACE FUNCTION %1_audit() RETURNS trigger"
                              " LANGUAGE plpgsql AS $$ BEGIN"
                              " IF qv_current_action() IS NULL THEN"
                              " RAISE EXCEPTION '%2' USING ERRCODE = 'P0001'; END IF;"
                              " %3 RETURN NULL; END $$")
                              .arg(table, message, insert);
            statements << QStringLiteral(
                              "CREATE TRIGGER %1_audit AFTER INSERT OR UPDATE ON %1"
                              " FOR EACH ROW EXECUTE FUNCTION %1_audit()")
                              .arg(table);
        }
    }
    return statements;
}

}  // namespace qvsearch::host
