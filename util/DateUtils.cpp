#include "util/DateUtils.h"

#include <cstdlib>

#include "qvsearch/Types.h"

namespace qvsearch {

int32_t TimeZoneBiasAt(const QTimeZone& zone, const QDateTime& utc) {
    // Bias + StandardBias in standard time, Bias + DaylightBias in daylight time: both add up
    // to the negated offset in force at that instant.
    const int32_t standardBias = -zone.standardTimeOffset(utc) / 60;
    if (zone.isDaylightTime(utc)) {
        const int32_t daylightBias = -zone.offsetFromUtc(utc) / 60 - standardBias;
        return standardBias + daylightBias;
    }
    return standardBias;
}

int32_t CurrentTimeZoneBias() {
    return TimeZoneBiasAt(QTimeZone::systemTimeZone(), QDateTime::currentDateTimeUtc());
}

int32_t LocalTimeZoneBiasAt(const QTimeZone& zone, const QDateTime& local) {
    // The wall-clock reading is placed in zone; a reading inside a daylight-saving gap moves
    // forward to a valid instant, whose offset is the one the day runs on from then.
    const QDateTime placed(local.date(), local.time(), zone);
    return TimeZoneBiasAt(zone, placed.toUTC());
}

int32_t TimeZoneBiasAt(const QDateTime& local) {
    return LocalTimeZoneBiasAt(QTimeZone::systemTimeZone(), local);
}

QString FormatDateWithBias(const QDateTime& value, int16_t bias) {
    if (IsZeroDate(value)) return QString();
    return FormatDateText(value) + QLatin1Char(' ') + FormatTimeZoneBias(bias);
}

QString FormatTimeZoneBias(int16_t bias) {
    const int32_t magnitude = std::abs(static_cast<int32_t>(bias));
    const QChar sign = bias > 0 ? QLatin1Char('-') : QLatin1Char('+');
    return QStringLiteral("%1%2%3")
        .arg(sign)
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QString FormatDateText(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> ParseDateText(const QString& text) {
    // Date and time are read apart so that no wall-clock time is shifted or refused by the
    // machine's own zone (a local time inside a daylight-saving gap is still a valid value).
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    trimmed.replace(QLatin1Char('T'), QLatin1Char(' '));
    const QStringList parts = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() > 2) return std::nullopt;
    const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return std::nullopt;
    QTime time(0, 0);
    if (parts.size() == 2) {
        time = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
        if (!time.isValid()) time = QTime::fromString(parts[1], QStringLiteral("HH:mm"));
        if (!time.isValid()) return std::nullopt;
    }
    return QDateTime(date, time, Qt::UTC);
}

QDateTime DayStart(const QDateTime& value) { return QDateTime(value.date(), QTime(0, 0), Qt::UTC); }

QDateTime AddMinutes(const QDateTime& value, int64_t minutes) {
    return value.toUTC().addSecs(minutes * 60);
}

}  // namespace qvsearch
