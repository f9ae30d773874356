#pragma once

#include <QString>
#include <QTimeZone>
#include <optional>

namespace qvsearch::host {

// A time zone as a user writes it: an IANA name such as "Europe/Berlin", or a fixed offset east
// of UTC such as "+01:00", "-05:00" or "+0530". The command line's --tz and the API's timeZone.
class TimeZoneText {
public:
    // The zone; none for a text that names no zone. An empty text is this machine's zone.
    static std::optional<QTimeZone> Parse(const QString& text);
};

}  // namespace qvsearch::host
