#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qvsearch::host {

// The time frame of the demo notebook. Instants are whole seconds since 1970-01-01 00:00:00
// UTC; the notebook stores them as UTC text or TIMESTAMP. The frame is fixed, not taken from the
// clock, so a seed always gives the same notebook.
class DemoCalendar {
public:
    static int64_t FirstDay();      // 2019-01-07 00:00:00 UTC: the first collection
    static int64_t LastCreation();  // 2025-03-31 00:00:00 UTC: the last new collection
    static int64_t End();           // 2025-06-30 23:59:59 UTC: no version after this

    // The zones whose daylight-saving changes the demo data straddles.
    static QStringList Zones();

    // Local midnights in Europe/Berlin and America/New_York on the day before, the day of and
    // the day after every daylight-saving change from 2019 to 2025, as UTC instants, ascending.
    // State transitions at these instants test that a criterion "as of a day" takes the local
    // day with the bias in force on that day.
    static std::vector<int64_t> DaylightSavingMidnights();

    // "YYYY-MM-DD HH:MM:SS" of a UTC instant, the stored form of dates.
    static QString UtcText(int64_t seconds);
    static int32_t Year(int64_t seconds);
};

}  // namespace qvsearch::host
