/*
 * Hands out integer primary keys by key space. A fixed list pairs each PostgreSQL sequence with
 * the tables and key columns that draw from it, and SpaceOf finds a table's space by its name,
 * ignoring case. Next requires an open transaction. On PostgreSQL it takes nextval and compares it
 * with the largest key in the space's tables, catching up when the sequence lags. On SQLite it
 * reads that largest key and adds one. CreateSequences and Advance set up or move the sequences
 * with the same largest-key expression built by LargestKey.
 */
#include "host/db/KeySpaces.h"

#include "host/db/Database.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {
const QString kSource = QStringLiteral("Database.NextKey");

// Returns the first space that lists the table, compared without regard to case, or nullptr when
// none does, which Next turns into an error.
const KeySpaces::Space* SpaceOf(const QString& table) {
    for (const KeySpaces::Space& space : KeySpaces::All()) {
        for (const auto& [name, column] : space.tables) {
            if (name.compare(table, Qt::CaseInsensitive) == 0) return &space;
        }
    }
    return nullptr;
}
}  // namespace

const std::vector<KeySpaces::Space>& KeySpaces::All() {
    // Built once, on the first call. eln_users and eln_groups draw from one sequence, so a user
    // and a group never get the same key. eln_collections takes its keys in section_set_key, not
    // primary_key.
    static const std::vector<Space> spaces{
        {QStringLiteral("eln_grantee_keys"),
         {{QStringLiteral("eln_users"), QStringLiteral("primary_key")},
          {QStringLiteral("eln_groups"), QStringLiteral("primary_key")}}},
        {QStringLiteral("eln_collections_keys"),
         {{QStringLiteral("eln_collections"), QStringLiteral("section_set_key")}}},
        {QStringLiteral("eln_states_keys"),
         {{QStringLiteral("eln_states"), QStringLiteral("primary_key")}}},
        {QStringLiteral("eln_transition_types_keys"),
         {{QStringLiteral("eln_transition_types"), QStringLiteral("primary_key")}}},
        {QStringLiteral("qva_versions_keys"),
         {{QStringLiteral("qva_versions"), QStringLiteral("primary_key")}}},
        {QStringLiteral("eln_section_types_keys"),
         {{QStringLiteral("eln_section_types"), QStringLiteral("primary_key")}}},
        {QStringLiteral("eln_fields_keys"),
         {{QStringLiteral("eln_fields"), QStringLiteral("primary_key")}}},
        {QStringLiteral("eln_sections_keys"),
         {{QStringLiteral("eln_sections"), QStringLiteral("primary_key")}}},
        {QStringLiteral("eln_searches_keys"),
         {{QStringLiteral("eln_searches"), QStringLiteral("primary_key")}}},
        {QStringLiteral("eln_sessions_keys"),
         {{QStringLiteral("eln_sessions"), QStringLiteral("primary_key")}}},
    };
    return spaces;
}

QString KeySpaces::LargestKey(const Space& space, Backend backend) {
    // One scalar subquery per table, where COALESCE makes an empty table count as 0. For the
    // grantee space SQLite gets MAX((SELECT COALESCE(MAX(primary_key), 0) FROM eln_users), (… FROM
    // eln_groups)). A space with one table gets its subquery alone, with no wrapper.
    QStringList largest;
    for (const auto& [table, column] : space.tables) {
        largest << QStringLiteral("(SELECT COALESCE(MAX(%1), 0) FROM %2)").arg(column, table);
    }
    return largest.size() == 1 ? largest.front()
                               // SQLite has no GREATEST; its MAX of several values is the same.
                               : (backend == Backend::kSqlite ? QStringLiteral("MAX(%1)")
                                                              : QStringLiteral("GREATEST(%1)"))
                                     .arg(largest.join(", "));
}

int32_t KeySpaces::Next(Database& database, const QString& table) {
    const Space* space = SpaceOf(table);
    if (!space) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the table \"%1\" has no key space").arg(table));
    }
    if (!database.InTransaction()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("a key of %1 is taken only inside the write transaction that "
                                   "inserts its row")
                        .arg(table));
    }
    if (database.GetBackend() == Backend::kPostgres) {
        const SqlResult::Row row =
            database
                .Run(QStringLiteral("SELECT nextval('%1'), %2")
                         .arg(space->sequence, LargestKey(*space, Backend::kPostgres)),
                     {}, kSource, 1)
                .Rows()
                .at(0);
        const qlonglong key = row.at(0).toLongLong();
        const qlonglong largest = row.at(1).toLongLong();
        // Example: nextval gives 5 while the largest key is 9, so lag = 9 - 5 + 1 = 5 and the
        // query takes five more values. Their maximum is at least 10, which is above 9.
        if (key > largest) return static_cast<int32_t>(key);
        // Rows were written with keys of their own and the sequence lags behind them. Take as
        // many more values as it lags: each is this caller's alone, so the largest is above
        // every key in the table and free, however many callers catch up at once.
        return database
            .Run(QStringLiteral("SELECT CAST(MAX(v) AS INTEGER) FROM (SELECT nextval('%1') AS v"
                                " FROM generate_series(1, :lag)) AS taken")
                     .arg(space->sequence),
                 {{QStringLiteral(":lag"), largest - key + 1}}, kSource, 1)
            .Rows()
            .at(0)
            .at(0)
            .toInt();
    }
    // The largest key + 1, so a space whose tables are empty starts at 1. The transaction checked
    // above is what keeps another writer out between this read and the insert.
    const QString largest = LargestKey(*space, Backend::kSqlite);
    const QVariant key =
        database.Run(QStringLiteral("SELECT ") + largest, {}, kSource, 1).Rows().at(0).at(0);
    return static_cast<int32_t>(key.toLongLong() + 1);
}

QStringList KeySpaces::CreateSequences() {
    QStringList statements;
    for (const Space& space : All()) {
        // With is_called false, the first nextval returns exactly the value set: largest key + 1,
        // or 1 for empty tables.
        statements << QStringLiteral("CREATE SEQUENCE %1 AS INTEGER").arg(space.sequence);
        statements << QStringLiteral("SELECT setval('%1', %2 + 1, false)")
                          .arg(space.sequence, LargestKey(space, Backend::kPostgres));
    }
    return statements;
}

void KeySpaces::Advance(Database& database) {
    // Example: the largest key is 20 and the sequence would give 8 next, so setval(21, false)
    // makes the next key 21. If it would give 30, nextval consumes 30 and setval puts it back as
    // the next value.
    if (database.GetBackend() != Backend::kPostgres) return;
    for (const Space& space : All()) {
        // Never backwards: keys handed out and not yet committed are above every row.
        database.Run(QStringLiteral("SELECT setval('%1', GREATEST(%2 + 1, nextval('%1')), false)")
                         .arg(space.sequence, LargestKey(space, Backend::kPostgres)),
                     {}, QStringLiteral("Database.AdvanceKeys"));
    }
}

}  // namespace qvsearch::host
