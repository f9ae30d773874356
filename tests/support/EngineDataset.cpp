/*
 * Loads the engine dataset with fixed SQL inserts and reads, writes and builds hit lists for the
 * tests. The readers run a query through the host database's recordset and turn each row into a
 * HitRow whose section key is empty on NULL. They then sort, so two lists compare with == whatever
 * order the database returns. WriteHits replaces a session's rows, CollectionHits and SectionHits
 * build expected lists sorted the same way, and Format prints a list for failure messages.
 */
#include "support/EngineDataset.h"

#include <algorithm>

#include <QStringList>

#include "host/db/Database.h"
#include "qvsearch/IQVDatabase.h"

namespace qvsearch::test {

namespace {

// Shared by ReadHits and ReadSavedHits; statement must select columns named collection_key and
// section_key.
HitRows ReadRows(host::Database& database, const QString& statement) {
    HitRows rows;
    const std::shared_ptr<IQVRecordset> records = database.OpenRecordset(statement, 0, 1, 1);
    for (; !records->AtEnd(); records->MoveNext()) {
        const QVariant section = records->Field(QStringLiteral("section_key"));
        // A NULL section_key becomes an empty optional rather than the 0 toInt would give, so a
        // collection-level row never equals a section-level row.
        rows.push_back({records->Field(QStringLiteral("collection_key")).toInt(),
                        section.isNull() ? std::nullopt : std::optional<int32_t>(section.toInt())});
    }
    records->Close();
    // HitRow's defaulted <=> orders by collection key, then section key, with an empty section key
    // before any value: {11/111, 10, 11/110, 11} sorts to {10, 11, 11/110, 11/111}.
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

void EngineDataset::Load(host::Database& database) {
    // Every row carries explicit keys, and the constants in EngineDataset and the hand-worked hit
    // lists depend on these exact keys and names; changing one changes expected results.
    const QStringList statements = {
        "INSERT INTO eln_users(primary_key, login, first_name, last_name) VALUES "
        "(5, 'mcurie', 'Marie', 'Curie'), (6, 'pcurie', 'Pierre', 'Curie')",
        "INSERT INTO eln_groups(primary_key, name) VALUES (7, 'Lab')",
        "INSERT INTO eln_group_members(group_key, user_key) VALUES (7, 5)",
        "INSERT INTO eln_collections(section_set_key, collection_type_key, name, owner_key) VALUES "
        "(1, 1, 'Experiment', 20), (2, 2, 'Saved Collection Search Results', 20), "
        "(3, 3, 'Saved Section Search Results', 20), (4, 4, 'Person', 20), "
        "(5, 5, 'Search Form', 20), "
        "(10, 1, 'Alpha x', 20), (11, 1, 'Beta xy', 20), (12, 1, 'Gamma y', 20), "
        "(13, 1, 'Delta xy', 20), (14, 1, 'Epsilon xy', 20), (20, 4, 'Curie', 20), "
        "(30, 5, 'Search form', 20)",
        "INSERT INTO eln_section_types(primary_key, name) VALUES (1, 'Notes'), "
        "(2, 'Criteria'), (3, 'Plain criteria'), (4, 'Late join')",
        "INSERT INTO eln_fields(primary_key, section_type_key, position, name, field_type, "
        "class_name, config_xml) VALUES "
        "(201, 2, 1, 'Join Type', 'Search Criterion', 'QVSearchEngine9.JoinTypeField', NULL), "
        "(202, 2, 2, 'First', 'Search Criterion', 'QVSearchEngine9.CollectionQueryFactory', NULL), "
        "(203, 2, 3, 'Second', 'Search Criterion', 'QVSearchEngine9.CollectionQueryFactory', "
        "NULL), "
        "(204, 2, 4, 'Notes', 'Text', NULL, NULL), "
        "(301, 3, 1, 'Only', 'Search Criterion', 'QVSearchEngine9.CollectionQueryFactory', NULL), "
        "(401, 4, 1, 'Only', 'Search Criterion', 'QVSearchEngine9.CollectionQueryFactory', NULL), "
        "(402, 4, 2, 'Join Type', 'Search Criterion', 'QVSearchEngine9.JoinTypeField', NULL)",
        "INSERT INTO eln_sections(primary_key, collection_key, section_type_key, position, name, "
        "version_created, version_deleted) VALUES "
        "(100, 10, 1, 1, 'a', 1, NULL), (101, 10, 1, 2, 'b', 1, NULL), (102, 10, 1, 3, 'c', 1, 2), "
        "(110, 11, 1, 1, 'a', 1, NULL), (111, 11, 1, 2, 'b', 1, NULL), "
        "(120, 12, 1, 1, 'a', 1, NULL), (130, 13, 1, 1, 'a', 1, 2), "
        "(140, 14, 1, 1, 'a', 1, NULL), (141, 14, 1, 2, 'b', 1, NULL)",
        "INSERT INTO eln_grants(collection_key, grantee_key) VALUES "
        "(10, 5), (11, 7), (12, 5), (13, 5), (14, 6)",
        "INSERT INTO eln_searches(primary_key, collection_key, title, engine_class, config_xml) "
        "VALUES (40, 30, 'Experiments', 'QVSearchEngine9.CollectionSearchEngine', NULL)",
    };
    // Statements run one at a time in list order, so users, groups and collections exist before
    // the grants and sections that name them.
    for (const QString& statement : statements) database.Execute(statement);
}

HitRows ReadHits(host::Database& database, int32_t sessionKey) {
    return ReadRows(database,
                    QStringLiteral("SELECT collection_key, section_key FROM eln_hit_lists WHERE "
                                   "session_key = %1")
                        .arg(sessionKey));
}

// Deleting first makes the session hold exactly rows afterwards: an empty rows leaves no hit list,
// and duplicates in rows are inserted as duplicates.
void WriteHits(host::Database& database, int32_t sessionKey, const HitRows& rows) {
    database.Execute(
        QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = %1").arg(sessionKey));
    for (const HitRow& row : rows) {
        // An empty section key is written as the SQL literal NULL, the form ReadRows reads back as
        // an empty optional.
        database.Execute(
            QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, section_key) "
                           "VALUES (%1, %2, %3)")
                .arg(sessionKey)
                .arg(row.collectionKey)
                .arg(row.sectionKey ? QString::number(*row.sectionKey) : QStringLiteral("NULL")));
    }
}

HitRows ReadSavedHits(host::Database& database, int32_t savedSectionKey) {
    return ReadRows(database,
                    QStringLiteral("SELECT collection_key, section_key FROM eln_saved_hit_lists "
                                   "WHERE saved_section_key = %1")
                        .arg(savedSectionKey));
}

// Counts every row in eln_hit_lists_2, whatever session it belongs to.
int64_t ScratchRowCount(host::Database& database) {
    return database.QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists_2")).toLongLong();
}

// Duplicate keys give duplicate rows; sorting matches the order ReadHits returns, so results
// compare directly.
HitRows CollectionHits(std::initializer_list<int32_t> keys) {
    HitRows rows;
    for (const int32_t key : keys) rows.push_back({key, std::nullopt});
    std::sort(rows.begin(), rows.end());
    return rows;
}

HitRows SectionHits(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
    HitRows rows;
    for (const auto& [collection, section] : pairs) rows.push_back({collection, section});
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Collection rows print as the key and section rows as collection/section: {10 and 11/110} prints
// "{10, 11/110}", an empty list "{}".
QString Format(const HitRows& rows) {
    QStringList parts;
    for (const HitRow& row : rows) {
        parts << (row.sectionKey
                      ? QStringLiteral("%1/%2").arg(row.collectionKey).arg(*row.sectionKey)
                      : QString::number(row.collectionKey));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace qvsearch::test
