#include "host/model/SearchHistory.h"

#include "host/db/Database.h"
#include "host/model/HostSearch.h"

namespace qvsearch::host {

namespace {
const QString kSource = QStringLiteral("SearchHistory");
}  // namespace

std::vector<SearchHistory::Version> SearchHistory::Versions() {
    const SqlResult rows = mDatabase.Run(
        QStringLiteral(
            "SELECT v.primary_key, v.action_date, u.login, v.description,"
            " (SELECT COUNT(*) FROM qva_collection_queries a WHERE a.action_key = v.primary_key)"
            " + (SELECT COUNT(*) FROM qva_state_queries a WHERE a.action_key = v.primary_key)"
            " + (SELECT COUNT(*) FROM qva_collection_type_queries a"
            " WHERE a.action_key = v.primary_key)"
            " FROM qva_versions v LEFT JOIN eln_users u ON u.primary_key = v.user_key"
            " WHERE v.collection_key = :c ORDER BY v.primary_key"),
        {{QStringLiteral(":c"), mSearch.CollectionKey()}}, kSource + QStringLiteral(".Versions"));
    std::vector<Version> versions;
    for (const SqlResult::Row& row : rows.Rows()) {
        versions.push_back({row.at(0).toInt(), row.at(1), row.at(2).toString(),
                            row.at(3).toString(), row.at(4).toLongLong()});
    }
    return versions;
}

std::optional<SearchHistory::Version> SearchHistory::VersionByKey(int32_t version) {
    const SqlResult rows = mDatabase.Run(
        QStringLiteral("SELECT v.primary_key, v.action_date, u.login, v.description"
                       " FROM qva_versions v LEFT JOIN eln_users u ON u.primary_key = v.user_key"
                       " WHERE v.primary_key = :v"),
        {{QStringLiteral(":v"), version}}, kSource + QStringLiteral(".VersionByKey"), 1);
    if (rows.Rows().empty()) return std::nullopt;
    const SqlResult::Row& row = rows.Rows().front();
    return Version{row.at(0).toInt(), row.at(1), row.at(2).toString(), row.at(3).toString(), 0};
}

bool SearchHistory::IsVersionOfSearch(int32_t version) {
    const QVariant collection = mDatabase.ParameterQueryValue(
        QStringLiteral("SELECT collection_key FROM qva_versions WHERE primary_key = :v"),
        {{QStringLiteral(":v"), version}});
    return !collection.isNull() && collection.toInt() == mSearch.CollectionKey();
}

std::vector<int32_t> SearchHistory::SectionsAt(int32_t version) {
    const SqlResult rows = mDatabase.Run(
        QStringLiteral("SELECT primary_key FROM eln_sections WHERE collection_key = :c"
                       " AND version_created <= :v AND (version_deleted IS NULL OR"
                       " version_deleted > :v) ORDER BY position, primary_key"),
        {{QStringLiteral(":c"), mSearch.CollectionKey()}, {QStringLiteral(":v"), version}},
        kSource + QStringLiteral(".SectionsAt"));
    std::vector<int32_t> keys;
    for (const SqlResult::Row& row : rows.Rows()) keys.push_back(row.at(0).toInt());
    return keys;
}

}  // namespace qvsearch::host
