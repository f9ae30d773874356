#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <cstdint>
#include <vector>

namespace qvsearch::oracle {

// Days and instants where date criteria are easy to get wrong: the days on which Europe/Berlin
// and America/New_York change between standard and daylight time (and their neighbours), with
// the UTC instants of local midnight there.
class OracleCalendar {
public:
    OracleCalendar();

    // Local calendar days worth targeting.
    const std::vector<QDate>& Days() const { return mDays; }
    // UTC instants at and around local midnight of those days in both zones, and across the
    // changes themselves.
    const std::vector<QDateTime>& Instants() const { return mInstants; }
    // The exact local midnights among them.
    const std::vector<QDateTime>& Midnights() const { return mMidnights; }
    // Biases (UTC = local + bias) in force in either zone at the start or the end of day, plus
    // a few fixed ones on both sides of UTC.
    std::vector<int32_t> BiasesFor(const QDate& day) const;

    // A zone-free UTC value.
    static QDateTime Utc(const QDate& date, const QTime& time);
    // The bias of zone at the UTC instant.
    static int32_t BiasAt(const QTimeZone& zone, const QDateTime& utc);

    const QTimeZone& Berlin() const { return mBerlin; }
    const QTimeZone& NewYork() const { return mNewYork; }

private:
    QTimeZone mBerlin;
    QTimeZone mNewYork;
    std::vector<QDate> mDays;
    std::vector<QDateTime> mInstants;
    std::vector<QDateTime> mMidnights;
};

}  // namespace qvsearch::oracle
