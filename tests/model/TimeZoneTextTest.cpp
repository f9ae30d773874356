/*
 * Checks TimeZoneText::Parse on zone names, surrounding spaces, "UTC", and signed offsets written
 * with or without a colon. It also checks refusal of unknown names, arbitrary text and a one-digit
 * hour, and that empty text gives this machine's zone.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "host/model/TimeZoneText.h"

namespace qvsearch::host {
namespace {

// One parse case: the text given to Parse and the offset the zone must have.
struct ZoneCase {
    const char* text;
    std::optional<int> offsetSeconds;  // on 2024-01-15 at noon UTC; none: not a zone
};

class TimeZoneTextTest : public testing::TestWithParam<ZoneCase> {};

TEST_P(TimeZoneTextTest, ReadsNamesAndOffsets) {
    const ZoneCase& c = GetParam();
    SCOPED_TRACE(c.text);
    const std::optional<QTimeZone> zone = TimeZoneText::Parse(QString::fromUtf8(c.text));
    // Parse and the case must agree on whether there is a zone before any offset is compared.
    ASSERT_EQ(zone.has_value(), c.offsetSeconds.has_value());
    if (zone) {
        // January 15 lies outside summer time for both named zones, so Berlin is +3600 and New
        // York is -18000.
        EXPECT_EQ(zone->offsetFromUtc(QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC)),
                  *c.offsetSeconds);
    }
}

// "+0530" must give 5*3600 + 30*60 = 19800 seconds, while "+5:00", with one hour digit, is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeZoneTextTest,
    testing::Values(ZoneCase{"Europe/Berlin", 3600}, ZoneCase{" America/New_York ", -5 * 3600},
                    ZoneCase{"UTC", 0}, ZoneCase{"+01:00", 3600}, ZoneCase{"-05:00", -5 * 3600},
                    ZoneCase{"+0530", 5 * 3600 + 30 * 60}, ZoneCase{"Mars/Olympus", std::nullopt},
                    ZoneCase{"'; DROP TABLE x; --", std::nullopt},
                    ZoneCase{"+5:00", std::nullopt}));

// A null QString is not refused; it gives QTimeZone::systemTimeZone().
TEST(TimeZoneTextTest, NoTextIsThisMachinesZone) {
    EXPECT_EQ(TimeZoneText::Parse(QString()), QTimeZone::systemTimeZone());
}

}  // namespace
}  // namespace qvsearch::host
