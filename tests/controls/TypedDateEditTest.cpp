/*
 * Table-driven tests of TypedDateEdit::Read, which turns typed text and a locale into a reading of
 * kind date, no-date or unreadable. ISO dates are accepted in every locale shown, including with
 * surrounding spaces and unpadded month or day. Each locale's short form is accepted with two- or
 * four-digit years. Well-formed text naming a day or month that does not exist gives kNoDate with
 * the reason. Text in neither form gives kUnreadable with a hint showing both the ISO form and the
 * locale's short form.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "controls/TypedDateEdit.h"

namespace qvsearch {
namespace {

using Kind = TypedDateEdit::Reading::Kind;

// One input and its expected reading: date is compared only for kDate, and why only for the other
// kinds.
struct ReadCase {
    const char* locale;
    const char* typed;
    Kind kind;
    QDate date;       // kDate
    const char* why;  // otherwise
};

class TypedDateEditReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(TypedDateEditReadTest, ReadsIsoAndTheLocalesShortForm) {
    const ReadCase& c = GetParam();
    SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
    const TypedDateEdit::Reading reading =
        TypedDateEdit::Read(QString::fromUtf8(c.typed), QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(reading.kind, c.kind);
    if (c.kind == Kind::kDate) {
        EXPECT_EQ(reading.date, c.date);
    } else {
        EXPECT_EQ(reading.why, QString::fromUtf8(c.why));
    }
}

// Two-digit years read 24 as 2024 and 99 as 1999, while "30.06.2", with a one-digit year, is
// unreadable rather than an impossible date.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedDateEditReadTest,
    testing::Values(ReadCase{"en_US", "2024-06-30", Kind::kDate, QDate(2024, 6, 30), ""},
                    ReadCase{"de_DE", " 2024-6-3 ", Kind::kDate, QDate(2024, 6, 3), ""},
                    ReadCase{"en_US", "6/30/24", Kind::kDate, QDate(2024, 6, 30), ""},
                    ReadCase{"en_US", "1/5/2023", Kind::kDate, QDate(2023, 1, 5), ""},
                    ReadCase{"de_DE", "30.06.24", Kind::kDate, QDate(2024, 6, 30), ""},
                    ReadCase{"de_DE", "5.1.1999", Kind::kDate, QDate(1999, 1, 5), ""},
                    ReadCase{"de_DE", "1.1.99", Kind::kDate, QDate(1999, 1, 1), ""},
                    ReadCase{"ja_JP", "2024/06/30", Kind::kDate, QDate(2024, 6, 30), ""},
                    ReadCase{"en_US",
                             "2024-02-30",
                             Kind::kNoDate,
                             {},
                             "\"2024-02-30\" is not a date: February 2024 has 29 days"},
                    ReadCase{"en_US",
                             "2/29/23",
                             Kind::kNoDate,
                             {},
                             "\"2/29/23\" is not a date: February 2023 has 28 days"},
                    ReadCase{"de_DE",
                             "31.04.24",
                             Kind::kNoDate,
                             {},
                             "\"31.04.24\" is not a date: April 2024 has 30 days"},
                    ReadCase{"de_DE",
                             "1.13.24",
                             Kind::kNoDate,
                             {},
                             "\"1.13.24\" is not a date: there is no month 13"},
                    ReadCase{"en_US",
                             "2024-06",
                             Kind::kUnreadable,
                             {},
                             "\"2024-06\" is not a date: type one as 2024-06-30 or 6/30/24"},
                    ReadCase{"de_DE",
                             "30.06.2",
                             Kind::kUnreadable,
                             {},
                             "\"30.06.2\" is not a date: type one as 2024-06-30 or 30.06.24"},
                    ReadCase{"de_DE",
                             "morgen",
                             Kind::kUnreadable,
                             {},
                             "\"morgen\" is not a date: type one as 2024-06-30 or 30.06.24"}));

}  // namespace
}  // namespace qvsearch
