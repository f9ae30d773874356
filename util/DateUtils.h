#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>

namespace qvsearch {

// Time-zone biases are minutes with UTC = local time + bias (east of Greenwich is negative).

// The bias in force on this machine now: standard bias, or daylight bias while daylight saving
// time is in force.
int32_t CurrentTimeZoneBias();
// The bias zone has at the UTC instant utc (what CurrentTimeZoneBias reads for the machine).
int32_t TimeZoneBiasAt(const QTimeZone& zone, const QDateTime& utc);
// The bias the machine's zone has at the wall-clock reading local (zone-free, see Types.h): the
// bias a date the user picks for that day is meant in, which differs from CurrentTimeZoneBias
// when daylight saving time is in force now but not then, or the other way round.
int32_t TimeZoneBiasAt(const QDateTime& local);
// The same for zone.
int32_t LocalTimeZoneBiasAt(const QTimeZone& zone, const QDateTime& local);

// The text form of a date with its bias: "YYYY-MM-DD HH:MM:SS +0100"; the empty text for the
// zero date (no date).
QString FormatDateWithBias(const QDateTime& value, int16_t bias);

// Sign of the UTC offset, two digits of hours, two of minutes: 300 -> "-0500", -330 -> "+0530".
QString FormatTimeZoneBias(int16_t bias);

// Date texts of the cells' XML: "YYYY-MM-DD HH:MM:SS". The value is zone-free (see Types.h).
QString FormatDateText(const QDateTime& value);
// The run time's date test and conversion: "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DDTHH:MM:SS",
// "YYYY-MM-DD HH:MM" or "YYYY-MM-DD". Nothing for any other text, the empty text included.
std::optional<QDateTime> ParseDateText(const QString& text);

// The calendar day of value at midnight (the whole-day part), zone-free.
QDateTime DayStart(const QDateTime& value);
// value + minutes, zone-free.
QDateTime AddMinutes(const QDateTime& value, int64_t minutes);

}  // namespace qvsearch
