/*
 * Turns the zone text a user gives into a QTimeZone, reading an offset with the same pattern and
 * arithmetic as SectionCriteria::ZoneOf.
 */
#include "host/model/TimeZoneText.h"

#include <QRegularExpression>

namespace qvsearch::host {

std::optional<QTimeZone> TimeZoneText::Parse(const QString& text) {
    const QString trimmed = text.trimmed();
    // Empty or blank text means this machine's zone rather than no zone.
    if (trimmed.isEmpty()) return QTimeZone::systemTimeZone();
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d\\d):?(\\d\\d)$"));
    const QRegularExpressionMatch match = offset.match(trimmed);
    if (match.hasMatch()) {
        const int seconds = (match.captured(2).toInt() * 60 + match.captured(3).toInt()) * 60;
        return QTimeZone(match.captured(1) == QLatin1String("-") ? -seconds : seconds);
    }
    const QTimeZone zone(trimmed.toUtf8());
    if (!zone.isValid()) return std::nullopt;
    return zone;
}

}  // namespace qvsearch::host
