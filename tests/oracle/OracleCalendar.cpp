/*
 * Builds, once at construction, the oracle's lists of tricky dates: the days around each Berlin
 * and New York daylight-saving change plus a leap day and a year boundary, the UTC instants of
 * local midnight on each day in both zones and under fixed biases, and instants just around those
 * midnights and the change times. BiasesFor derives per day the biases in force at its start and
 * end; Utc and BiasAt are the conversions the rest relies on.
 */
#include "oracle/OracleCalendar.h"

#include <algorithm>

namespace qvsearch::oracle {

OracleCalendar::OracleCalendar()
    : mBerlin(QByteArrayLiteral("Europe/Berlin")), mNewYork(QByteArrayLiteral("America/New_York")) {
    // Each change date contributes itself and the day on either side, so a criterion is also tried
    // the day before and after the switch.
    const std::vector<QDate> changes = {
        QDate(2023, 3, 26), QDate(2023, 10, 29), QDate(2024, 3, 31), QDate(2024, 10, 27),  // Berlin
        QDate(2023, 3, 12), QDate(2023, 11, 5),  QDate(2024, 3, 10), QDate(2024, 11, 3),   // NY
    };
    for (const QDate& change : changes) {
        for (int offset = -1; offset <= 1; ++offset) mDays.push_back(change.addDays(offset));
    }
    mDays.push_back(QDate(2024, 2, 29));
    mDays.push_back(QDate(2023, 12, 31));
    mDays.push_back(QDate(2024, 1, 1));
    // Sorting and dropping repeats keeps Days ascending and free of duplicates even if added dates
    // coincide.
    std::sort(mDays.begin(), mDays.end());
    mDays.erase(std::unique(mDays.begin(), mDays.end()), mDays.end());

    for (const QDate& day : mDays) {
        for (const QTimeZone* zone : {&mBerlin, &mNewYork}) {
            // Converts local midnight to its UTC instant, e.g. Berlin 2024-03-31 00:00, still
            // UTC+1, is 2024-03-30 23:00 UTC, and New York 2024-03-10 00:00, UTC-5, is 05:00 UTC;
            // the offsets then probe an hour, a second and 3599 seconds around it.
            const QDateTime midnight = QDateTime(day, QTime(0, 0), *zone).toUTC();
            mMidnights.push_back(Utc(midnight.date(), midnight.time()));
            for (const qint64 seconds : {-3600LL, -1LL, 0LL, 1LL, 3599LL, 3600LL}) {
                const QDateTime instant = midnight.addSecs(seconds);
                mInstants.push_back(Utc(instant.date(), instant.time()));
            }
        }
        // Local midnight of the same day under the fixed biases, and a second on either side.
        for (const int32_t bias : {0, -60, -120, 240, 300, -330, 570}) {
            // Local midnight under bias b is UTC midnight plus b minutes, e.g. bias 240 gives
            // 04:00 UTC and -330 gives 18:30 UTC of the previous day.
            const QDateTime midnight = Utc(day, QTime(0, 0)).addSecs(qint64{bias} * 60);
            mMidnights.push_back(midnight);
            for (const qint64 seconds : {-1LL, 0LL, 1LL}) {
                mInstants.push_back(midnight.addSecs(seconds));
            }
        }
        // The changes happen at 01:00 UTC (Berlin) and 02:00 local (New York): times on both
        // sides of them.
        for (const QTime time : {QTime(0, 59, 59), QTime(1, 0, 0), QTime(6, 59, 59), QTime(7, 0, 0),
                                 QTime(5, 59, 59), QTime(6, 0, 0)}) {
            // New York's spring change at 02:00 EST is 07:00 UTC and its autumn change at 02:00
            // EDT is 06:00 UTC, hence 06:59:59/07:00 and 05:59:59/06:00, while 00:59:59/01:00
            // straddle Berlin's; all six are added for every day, not only change days.
            mInstants.push_back(Utc(day, time));
        }
    }
}

QDateTime OracleCalendar::Utc(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

// offsetFromUtc is seconds east of UTC, so the sign flips and seconds become minutes: Berlin
// summer time +7200 gives -120, New York winter time -18000 gives 300.
int32_t OracleCalendar::BiasAt(const QTimeZone& zone, const QDateTime& utc) {
    return -zone.offsetFromUtc(utc) / 60;
}

std::vector<int32_t> OracleCalendar::BiasesFor(const QDate& day) const {
    std::vector<int32_t> biases = {0, -60, -120, 240, 300, -330, 570};
    for (const QTimeZone* zone : {&mBerlin, &mNewYork}) {
        // Bias at this day's local midnight and at the next one; on a change day they differ, e.g.
        // Berlin 2024-03-31 gives -60 then -120, and values already in the fixed list are removed
        // by the dedupe below.
        biases.push_back(BiasAt(*zone, QDateTime(day, QTime(0, 0), *zone)));
        biases.push_back(BiasAt(*zone, QDateTime(day.addDays(1), QTime(0, 0), *zone)));
    }
    std::sort(biases.begin(), biases.end());
    biases.erase(std::unique(biases.begin(), biases.end()), biases.end());
    return biases;
}

}  // namespace qvsearch::oracle
