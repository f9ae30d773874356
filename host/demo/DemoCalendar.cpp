/*
 * Gives fixed UTC instants for the demo's time frame, built with Qt from calendar fields. It also
 * gathers the local midnights around the daylight-saving changes of two zones from each zone's
 * transition list.
 */
#include "host/demo/DemoCalendar.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

// The fields are read as UTC, so the result does not depend on the machine's zone.
int64_t UtcSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC)
        .toSecsSinceEpoch();
}

}  // namespace

int64_t DemoCalendar::FirstDay() { return UtcSeconds(2019, 1, 7); }
int64_t DemoCalendar::LastCreation() { return UtcSeconds(2025, 3, 31); }
int64_t DemoCalendar::End() { return UtcSeconds(2025, 6, 30, 23, 59, 59); }

QStringList DemoCalendar::Zones() {
    return {QStringLiteral("Europe/Berlin"), QStringLiteral("America/New_York")};
}

std::vector<int64_t> DemoCalendar::DaylightSavingMidnights() {
    std::vector<int64_t> instants;
    const QDateTime from = QDateTime::fromSecsSinceEpoch(UtcSeconds(2019, 1, 1), Qt::UTC);
    const QDateTime to = QDateTime::fromSecsSinceEpoch(UtcSeconds(2025, 12, 31), Qt::UTC);
    for (const QString& id : Zones()) {
        const QTimeZone zone(id.toLatin1());
        // An invalid QTimeZone means the system's time-zone data lacks this id, so the call raises
        // rather than return fewer midnights.
        if (!zone.isValid()) {
            throw Error(Error::kObjectError,
                        QStringLiteral("DemoCalendar::DaylightSavingMidnights"),
                        QStringLiteral("the time zone %1 is not known on this machine "
                                       "(is the tzdata package installed?)")
                            .arg(id));
        }
        for (const QTimeZone::OffsetData& change : zone.transitions(from, to)) {
            // The change's date in the zone; the midnights of that day and of its two neighbours
            // are built from it.
            const QDate day = change.atUtc.toTimeZone(zone).date();
            for (int offset = -1; offset <= 1; ++offset) {
                // Each midnight is read in the zone, so its UTC value carries that day's offset:
                // Berlin's midnight is 23:00 UTC the day before in winter and 22:00 in summer.
                instants.push_back(
                    QDateTime(day.addDays(offset), QTime(0, 0), zone).toSecsSinceEpoch());
            }
        }
    }
    std::sort(instants.begin(), instants.end());
    // Sorting puts equal instants next to each other, so unique can drop them.
    instants.erase(std::unique(instants.begin(), instants.end()), instants.end());
    return instants;
}

QString DemoCalendar::UtcText(int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int32_t DemoCalendar::Year(int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date().year();
}

}  // namespace qvsearch::host
