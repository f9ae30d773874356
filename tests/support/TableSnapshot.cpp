/*
 * Captures every row of every table in the database's current schema as text and compares two such
 * captures. Take lists the table names from the SQLite catalogue, or from pg_tables for the
 * current schema, then reads each table whole and turns each row into its values joined by '|'.
 * DifferencesFrom reports, table by table, the rows found in only one of the two snapshots.
 */
#include "support/TableSnapshot.h"

#include <set>

#include "host/db/Database.h"

namespace qvsearch::test {

TableSnapshot TableSnapshot::Take(host::Database& database) {
    // On PostgreSQL only tables of current_schema() are listed, so other schemas in the same
    // cluster stay out of the snapshot.
    const QString tables = database.GetBackend() == host::Backend::kSqlite
                               ? QStringLiteral(
                                     "SELECT name FROM sqlite_master WHERE type = "
                                     "'table' ORDER BY name")
                               : QStringLiteral(
                                     "SELECT tablename FROM pg_tables WHERE schemaname "
                                     "= current_schema() ORDER BY tablename");
    TableSnapshot snapshot;
    const host::SqlResult names = database.Run(tables, {}, QStringLiteral("TableSnapshot"));
    for (const auto& tableRow : names.Rows()) {
        const QString table = tableRow.at(0).toString();
        // The entry is created before any row is read, so an empty table still has one; operator==
        // tells it apart from an absent table, but DifferencesFrom treats the two alike.
        QStringList& rows = snapshot.mTables[table];
        const host::SqlResult content = database.Run(QStringLiteral("SELECT * FROM ") + table, {},
                                                     QStringLiteral("TableSnapshot"));
        for (const auto& row : content.Rows()) {
            QStringList values;
            for (const QVariant& value : row) {
                values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        // SELECT * has no ORDER BY, so the rows are sorted here to make the snapshot independent
        // of the order the database returns them in.
        rows.sort();
    }
    return snapshot;
}

QString TableSnapshot::DifferencesFrom(const TableSnapshot& other) const {
    QStringList differences;
    std::set<QString> names;
    for (const auto& [table, rows] : mTables) names.insert(table);
    for (const auto& [table, rows] : other.mTables) names.insert(table);
    for (const QString& table : names) {
        const auto mine = mTables.find(table);
        const auto theirs = other.mTables.find(table);
        const QStringList none;
        const QStringList& a = mine == mTables.end() ? none : mine->second;
        const QStringList& b = theirs == other.mTables.end() ? none : theirs->second;
        // The rows are matched with contains, so a duplicate counts once. For example, a=[x, x]
        // against b=[x] passes this test yet reports 0 rows more and 0 fewer.
        if (a == b) continue;
        QStringList extra;
        QStringList missing;
        for (const QString& row : a) {
            if (!b.contains(row)) extra << row;
        }
        for (const QString& row : b) {
            if (!a.contains(row)) missing << row;
        }
        // Each kind lists at most its first three rows, in sorted order, for example "notes: 2
        // rows more [1|a; 2|b], 0 rows fewer []".
        differences << QStringLiteral("%1: %2 rows more [%3], %4 rows fewer [%5]")
                           .arg(table)
                           .arg(extra.size())
                           .arg(extra.mid(0, 3).join(QStringLiteral("; ")))
                           .arg(missing.size())
                           .arg(missing.mid(0, 3).join(QStringLiteral("; ")));
    }
    return differences.join(QLatin1Char('\n'));
}

}  // namespace qvsearch::test
