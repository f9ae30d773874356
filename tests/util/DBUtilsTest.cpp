/*
 * Checks the conversions of database QVariant values. DBString and DBLong turn null into empty
 * text or zero. ToInt32 and ToInt16 convert text and floating values with rounding, and raise
 * Error numbers for bad text, overflow and null.
 */
#include <gtest/gtest.h>

#include "qvsearch/Error.h"
#include "support/ErrorExpectation.h"
#include "util/DBUtils.h"

namespace qvsearch {
namespace {

TEST(DBUtilsTest, StringOfNullIsEmpty) {
    EXPECT_EQ(DBString(QVariant()), "");
    EXPECT_EQ(DBString(QVariant(12)), "12");
    EXPECT_EQ(DBString(QVariant(QStringLiteral("Grüße"))), "Grüße");
}

TEST(DBUtilsTest, LongOfNullOrEmptyIsZero) {
    EXPECT_EQ(DBLong(QVariant()), 0);
    // For DBLong an empty QString counts like a null and gives zero. ToInt32 below treats empty
    // text as a type mismatch instead.
    EXPECT_EQ(DBLong(QVariant(QString())), 0);
    EXPECT_EQ(DBLong(QVariant(QStringLiteral("42"))), 42);
    EXPECT_EQ(DBLong(QVariant(qint64(-7))), -7);
}

TEST(DBUtilsTest, LongRefusesTextAndOverflow) {
    test::ExpectError([&] { DBLong(QVariant(QStringLiteral("abc"))); },
                      {.number = Error::kTypeMismatch});
    // 1 shifted left by 40 is 1099511627776, which DBLong must report as an overflow rather than
    // return.
    test::ExpectError([&] { DBLong(QVariant(qint64(1) << 40)); }, {.number = Error::kOverflow});
}

TEST(DBUtilsTest, IntegerConversionRoundsHalfToEvenAndRaisesRunTimeErrors) {
    struct Case {
        QVariant value;
        int32_t expected;  // or the error number when error is true
        bool error;
    };
    // Surrounding spaces are allowed, and halves round to the even neighbour: 2.5 gives 2, 3.5
    // gives 4 and -7.5 gives -8. 2147483648 is one past the largest int32, so it overflows, and a
    // null value has an error number of its own.
    const Case cases[] = {
        {QVariant(QStringLiteral(" 42 ")), 42, false},
        {QVariant(QStringLiteral("2.5")), 2, false},
        {QVariant(QStringLiteral("3.5")), 4, false},
        {QVariant(-7.5), -8, false},
        {QVariant(QStringLiteral("")), Error::kTypeMismatch, true},
        {QVariant(QStringLiteral("x1")), Error::kTypeMismatch, true},
        {QVariant(QStringLiteral("inf")), Error::kTypeMismatch, true},
        {QVariant(QStringLiteral("2147483648")), Error::kOverflow, true},
        {QVariant(), Error::kInvalidUseOfNull, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        if (!c.error) {
            EXPECT_EQ(ToInt32(c.value), c.expected);
            continue;
        }
        test::ExpectError([&] { ToInt32(c.value); }, {.number = c.expected});
    }
    EXPECT_EQ(ToInt16(QVariant(QStringLiteral("-60"))), -60);
    // 40000 is above the int16 maximum of 32767, so the narrower conversion throws as well.
    EXPECT_THROW(ToInt16(QVariant(40000)), Error);
}

}  // namespace
}  // namespace qvsearch
