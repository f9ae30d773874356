#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "host/db/Backend.h"

namespace qvsearch::host {

// Values on their way into SQL, the same on both backends: how a value is bound, how it is
// written as a literal, and the names of parameters and tables.
struct SqlValues {
    // The stored form of a date-time: UTC, whole seconds.
    static QString DateFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }

    // A zone-free or zoned date-time as the UTC calendar value the database stores, whole
    // seconds.
    static QDateTime ToUtc(const QDateTime& value);
    // A value as it is bound to a statement: Booleans as 0/1, date-times as the stored UTC text
    // (PostgreSQL takes that text wherever a TIMESTAMP is expected).
    static QVariant Bound(const QVariant& value);
    // A value as SQL text: NULL, numbers as they are, dates as the stored text (a TIMESTAMP
    // literal on PostgreSQL), any other value as a string literal with its quotes doubled.
    static QString Literal(const QVariant& value, Backend backend);

    // ":name" for "name" or ":name".
    static QString MarkerName(const QString& name);
    // Whether the statement holds the placeholder (":name" not followed by a name character).
    static bool HasPlaceholder(const QString& sql, const QString& marker);
    // Whether name is a plain SQL name (letters, digits, underscores; not a digit first).
    static bool IsIdentifier(const QString& name);
    // Raises Error (source) when name is not a plain SQL name.
    static void RequireIdentifier(const QString& source, const QString& name);
};

}  // namespace qvsearch::host
