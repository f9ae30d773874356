#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <cstddef>
#include <optional>
#include <vector>

#include "host/db/Backend.h"

namespace qvsearch::host {

// The rows of one executed query, read out completely so that no statement stays open on the
// connection. Values: NULL is a null QVariant; date-time columns ({ts} columns of the schema,
// and every TIMESTAMP on PostgreSQL) are QDateTime with Qt::UTC on both backends.
class SqlResult {
public:
    using Row = std::vector<QVariant>;

    SqlResult() = default;
    // Reads the rows of an executed query, at most rowLimit of them when given.
    static SqlResult Read(QSqlQuery& query, Backend backend,
                          std::optional<std::size_t> rowLimit = std::nullopt);
    // SQLite's stored date-time text 'YYYY-MM-DD HH:MM:SS' (anything may follow) read by
    // position as UTC; invalid for any other text. Parsing the same text by a format costs some
    // microseconds each time.
    static QDateTime StoredDateTime(QStringView text);

    const QStringList& Names() const { return mNames; }
    // The index of a column by name, ignoring case.
    std::optional<int> ColumnIndex(const QString& name) const;
    bool IsDateColumn(int column) const;

    const std::vector<Row>& Rows() const { return mRows; }
    std::vector<Row>& Rows() { return mRows; }
    // Rows changed by an INSERT, UPDATE or DELETE; -1 when the driver cannot tell.
    int RowsAffected() const { return mRowsAffected; }

private:
    int mRowsAffected = -1;
    // How a column's date-times are read: not at all, as an instant, or as a value whose
    // calendar fields are the UTC ones.
    enum class DateKind { kNone, kInstant, kUtcFields };

    QStringList mNames;
    std::vector<DateKind> mDateColumns;
    std::vector<Row> mRows;
};

}  // namespace qvsearch::host
