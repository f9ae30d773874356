/*
 * Read turns an executed QSqlQuery into column names, a date kind per column and fully copied
 * rows. On SQLite the date kind comes from each column's declared type, through the driver's raw
 * statement handle. On PostgreSQL it comes from the field's Qt type and type oid. Each non-null
 * value of a date column is then converted by SqliteDate or PostgresDate, and all other values are
 * kept as given. A statement that is not a SELECT yields only its affected-row count.
 */
#include "host/db/SqlResult.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

namespace qvsearch::host {

namespace {

sqlite3_stmt* SqliteStatement(const QSqlQuery& query) {
    const QSqlResult* result = query.result();
    // Null when the result does not come from the QSQLITE driver; every column then reads as
    // kNone.
    if (result == nullptr) return nullptr;
    const QVariant handle = result->handle();
    // The type name is checked before the cast so the handle's bytes are read only as the expected
    // pointer type.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// The schema declares UTC date-time columns as TIMESTAMP on both backends.
bool IsTimestampType(const char* declared) {
    // Null for expression columns, which have no declared type. "timestamp(3)" and "TIMESTAMPTZ"
    // both match after upper-casing.
    return declared != nullptr &&
           QByteArray(declared).toUpper().startsWith(QByteArrayLiteral("TIMESTAMP"));
}

// The stored UTC text ('YYYY-MM-DD HH:MM:SS', also with 'T' or fractional seconds) as a
// QDateTime in UTC; the text itself when it is not a date.
QVariant SqliteDate(const QVariant& value) {
    // A non-text value in a TIMESTAMP column, such as an integer, passes unchanged.
    if (value.typeId() != QMetaType::QString) return value;
    QString text = value.toString().trimmed();
    // A 'T' separator becomes a space so the fixed positions of StoredDateTime apply.
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    if (const QDateTime stored = SqlResult::StoredDateTime(text); stored.isValid()) return stored;
    // Fallback for texts too short or irregular for the fast path; a bare date gives midnight UTC.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return value;
    QTime time(0, 0);
    if (text.size() > 10) {
        time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (!time.isValid()) return value;
    }
    return QDateTime(date, time, Qt::UTC);
}

// The PostgreSQL type oid of TIMESTAMPTZ.
constexpr int kTimestampTzOid = 1184;

// QPSQL gives a TIMESTAMPTZ as the right instant (in whatever zone); a TIMESTAMP without zone
// (an expression, not a schema column) it reads as a local time of the machine, whose fields
// are then the UTC value.
QVariant PostgresDate(const QVariant& value, bool zoned) {
    const QDateTime read = value.toDateTime();
    // Unlike SqliteDate, an unreadable value becomes NULL rather than being kept.
    if (!read.isValid()) return QVariant();
    // The fields are reused as UTC without shifting them by the machine's offset.
    if (!zoned) return QDateTime(read.date(), read.time(), Qt::UTC);
    // Converted to the same instant in UTC, then rebuilt with Qt::UTC.
    const QDateTime utc = read.toUTC();
    return QDateTime(utc.date(), utc.time(), Qt::UTC);
}

}  // namespace

QDateTime SqlResult::StoredDateTime(QStringView text) {
    // Separators must sit at positions 4, 7, 10, 13 and 16; anything after position 18 is ignored.
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' ||
        text[13] != u':' || text[16] != u':') {
        return {};
    }
    const auto number = [text](qsizetype at, qsizetype digits) {
        int value = 0;
        for (qsizetype i = at; i < at + digits; ++i) {
            const char16_t c = text[i].unicode();
            // A non-digit yields -1, which makes the QDate or QTime below invalid.
            if (c < u'0' || c > u'9') return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time, Qt::UTC);
}

SqlResult SqlResult::Read(QSqlQuery& query, Backend backend, std::optional<std::size_t> rowLimit) {
    SqlResult result;
    const QSqlRecord record = query.record();
    const int columns = record.count();
    sqlite3_stmt* statement = backend == Backend::kSqlite ? SqliteStatement(query) : nullptr;
    for (int i = 0; i < columns; ++i) {
        result.mNames << record.fieldName(i);
        DateKind kind = DateKind::kNone;
        if (backend == Backend::kSqlite) {
            if (statement != nullptr && IsTimestampType(sqlite3_column_decltype(statement, i)))
                kind = DateKind::kUtcFields;
        } else if (record.field(i).metaType().id() == QMetaType::QDateTime) {
            // TIMESTAMPTZ is read as an instant; any other date-time as UTC fields.
            kind = record.field(i).typeID() == kTimestampTzOid ? DateKind::kInstant
                                                               : DateKind::kUtcFields;
        }
        result.mDateColumns.push_back(kind);
    }
    if (!query.isSelect()) {
        // A non-SELECT keeps its names and date kinds but no rows.
        result.mRowsAffected = query.numRowsAffected();
        return result;
    }
    // The limit is checked before next(), so the query never advances past it; a limit of 0 reads
    // no row.
    while ((!rowLimit || result.mRows.size() < *rowLimit) && query.next()) {
        Row row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            const QVariant value = query.value(i);
            // Tested first so NULL stays a null QVariant even in a date column.
            if (value.isNull()) {
                row.emplace_back();
            } else if (const DateKind kind = result.mDateColumns[static_cast<std::size_t>(i)];
                       kind != DateKind::kNone) {
                row.push_back(backend == Backend::kSqlite
                                  ? SqliteDate(value)
                                  : PostgresDate(value, kind == DateKind::kInstant));
            } else {
                row.push_back(value);
            }
        }
        result.mRows.push_back(std::move(row));
    }
    return result;
}

std::optional<int> SqlResult::ColumnIndex(const QString& name) const {
    for (int i = 0; i < mNames.size(); ++i) {
        // When names differ only in case, the first one wins.
        if (mNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return std::nullopt;
}

bool SqlResult::IsDateColumn(int column) const {
    // An out-of-range index gives false.
    return column >= 0 && static_cast<std::size_t>(column) < mDateColumns.size() &&
           mDateColumns[static_cast<std::size_t>(column)] != DateKind::kNone;
}

}  // namespace qvsearch::host
