/*
 * Turns values into what a statement binds or embeds as text, and checks parameter and table
 * names. Literal uses Bound for dates, so bound and literal dates share the DateFormat text.
 */
#include "host/db/SqlValues.h"

#include <QRegularExpression>

#include "qvsearch/Error.h"

namespace qvsearch::host {

QDateTime SqlValues::ToUtc(const QDateTime& value) {
    // Any spec other than UTC goes through toUTC before the fields are taken.
    const QDateTime utc = value.timeSpec() == Qt::UTC ? value : value.toUTC();
    // Milliseconds are cut, not rounded: 12:00:00.999 becomes 12:00:00.
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()),
                     Qt::UTC);
}

QVariant SqlValues::Bound(const QVariant& value) {
    // Invalid and null values both bind as NULL.
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (value.typeId()) {
        case QMetaType::Bool:
            // Booleans bind as the integers 1 and 0.
            return value.toBool() ? 1 : 0;
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            // An invalid date-time binds as NULL instead of an empty string.
            if (!dateTime.isValid()) return QVariant();
            return ToUtc(dateTime).toString(DateFormat());
        }
        case QMetaType::QDate:
            // A date alone becomes midnight UTC.
            return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC).toString(DateFormat());
        default:
            return value;
    }
}

QString SqlValues::Literal(const QVariant& value, Backend backend) {
    if (!value.isValid() || value.isNull()) return QStringLiteral("NULL");
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return value.toString();
        case QMetaType::Double:
        case QMetaType::Float:
            // With 17 significant digits, the text reads back as the same double.
            return QString::number(value.toDouble(), 'g', 17);
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const QString text = Bound(value).toString();
            // Bound gives empty text for an invalid date-time, which is written as NULL.
            if (text.isEmpty()) return QStringLiteral("NULL");
            return backend == Backend::kPostgres
                       ? QStringLiteral("TIMESTAMP '") + text + QLatin1Char('\'')
                       : QLatin1Char('\'') + text + QLatin1Char('\'');
        }
        default: {
            QString text = value.toString();
            // Quotes are doubled: it's becomes 'it''s'.
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            return QLatin1Char('\'') + text + QLatin1Char('\'');
        }
    }
}

QString SqlValues::MarkerName(const QString& name) {
    // "id" and ":id" both give ":id".
    return name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
}

bool SqlValues::HasPlaceholder(const QString& sql, const QString& marker) {
    qsizetype from = 0;
    while (true) {
        const qsizetype at = sql.indexOf(marker, from);
        if (at < 0) return false;
        const qsizetype end = at + marker.size();
        // With the marker ":k", an occurrence in ":k1" is skipped because '1' continues the name;
        // one at the end of the text or before a space counts.
        if (end >= sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_'))) {
            return true;
        }
        from = end;
    }
}

bool SqlValues::IsIdentifier(const QString& name) {
    // Non-ASCII letters and the empty string fail.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

void SqlValues::RequireIdentifier(const QString& source, const QString& name) {
    if (!IsIdentifier(name)) {
        throw Error(Error::kObjectError, source,
                    QStringLiteral("\"%1\" is not a plain SQL name").arg(name));
    }
}

}  // namespace qvsearch::host
