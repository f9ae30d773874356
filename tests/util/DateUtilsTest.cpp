/*
 * Checks the date helpers. They format a zone bias in minutes as offset text, give a zone's bias
 * at a given instant, and parse, format, and shift date text with no time zone applied.
 */
#include "util/DateUtils.h"

#include <gtest/gtest.h>

namespace qvsearch {
namespace {

TEST(DateUtilsTest, FormatsBiasAsOffsetText) {
    struct Case {
        int16_t bias;
        const char* text;
    };
    // The bias is the minutes added to local time to reach UTC, so the sign flips in the text. 300
    // becomes -0500, -330 becomes +0530 (5 h 30 min), and 45 becomes -0045.
    const Case cases[] = {{300, "-0500"}, {-60, "+0100"}, {0, "+0000"},
                          {-330, "+0530"}, {210, "-0330"}, {45, "-0045"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bias);
        EXPECT_EQ(FormatTimeZoneBias(c.bias), c.text);
    }
}

TEST(DateUtilsTest, BiasFollowsStandardAndDaylightTime) {
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(berlin.isValid());
    ASSERT_TRUE(newYork.isValid());
    // Both instants are fixed in UTC, so each result depends only on the zone's rules for that
    // day. Berlin is one hour ahead in January and two in July, which gives -60 and -120.
    const QDateTime winter(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
    const QDateTime summer(QDate(2024, 7, 15), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(TimeZoneBiasAt(berlin, winter), -60);
    EXPECT_EQ(TimeZoneBiasAt(berlin, summer), -120);
    EXPECT_EQ(TimeZoneBiasAt(newYork, winter), 300);
    EXPECT_EQ(TimeZoneBiasAt(newYork, summer), 240);
    EXPECT_EQ(TimeZoneBiasAt(QTimeZone::utc(), summer), 0);
}

TEST(DateUtilsTest, DateTextRoundTripsWithoutZoneShift) {
    // 02:30 on the spring-forward day does not exist in Berlin; as a zone-free value it must
    // survive unchanged whatever the machine's zone.
    const auto value = ParseDateText(QStringLiteral("2024-03-31 02:30:00"));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(FormatDateText(*value), "2024-03-31 02:30:00");
    // DayStart keeps the date and sets midnight. Taking 60 minutes off midnight then has to cross
    // into the day before.
    EXPECT_EQ(FormatDateText(DayStart(*value)), "2024-03-31 00:00:00");
    EXPECT_EQ(FormatDateText(AddMinutes(DayStart(*value), -60)), "2024-03-30 23:00:00");
}

TEST(DateUtilsTest, DateTestAcceptsDatesOnly) {
    const char* const good[] = {"2024-03-05 10:00:00", "2024-03-05T10:00:00", "2024-03-05",
                                "2024-03-05 10:00"};
    for (const char* text : good) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ParseDateText(QString::fromLatin1(text)).has_value());
    }
    // Each of these is refused: empty text, a word, month 13, 30 February, hour 25, and a bare
    // number.
    const char* const bad[] = {"", "yesterday", "2024-13-01", "2024-02-30 10:00:00",
                               "2024-03-05 25:00:00", "12"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDateText(QString::fromLatin1(text)).has_value());
    }
}

}  // namespace
}  // namespace qvsearch
