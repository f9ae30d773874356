#include "host/db/TableCatalog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/db/Database.h"
#include "host/db/SqlValues.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

QStringList TableCatalog::PrimaryKeyColumns(const QString& table) {
    const QString source = QStringLiteral("TableCatalog.PrimaryKeyColumns");
    SqlValues::RequireIdentifier(source, table);
    QStringList columns;
    if (mDatabase.GetBackend() == Backend::kSqlite) {
        const SqlResult result =
            mDatabase.Run(QStringLiteral("PRAGMA table_info(%1)").arg(table), {}, source);
        const int name = result.ColumnIndex(QStringLiteral("name")).value_or(1);
        const int pk = result.ColumnIndex(QStringLiteral("pk")).value_or(5);
        std::vector<std::pair<int, QString>> keyed;
        for (const SqlResult::Row& row : result.Rows()) {
            // pk is 0 for a column outside the key and its 1-based place in the key otherwise: a
            // key (b, a) gives b=1 and a=2, and sorting by that number yields b, a.
            const int position = row[static_cast<std::size_t>(pk)].toInt();
            if (position > 0) {
                keyed.emplace_back(position, row[static_cast<std::size_t>(name)].toString());
            }
        }
        std::sort(keyed.begin(), keyed.end());
        for (const auto& entry : keyed) columns << entry.second.toLower();
    } else {
        const SqlResult result = mDatabase.Run(
            QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a"
                           " ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey)"
                           " WHERE i.indrelid = to_regclass(:tableName) AND i.indisprimary"
                           " ORDER BY array_position(CAST(i.indkey AS int2[]), a.attnum)"),
            {{QStringLiteral(":tableName"), table}}, source);
        for (const SqlResult::Row& row : result.Rows()) columns << row[0].toString();
    }
    return columns;
}

}  // namespace qvsearch::host
