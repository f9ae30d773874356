#include "util/DBUtils.h"

#include <gtest/gtest.h>

#include "qvsearch/Error.h"

namespace qvsearch {
namespace {

TEST(DBUtilsTest, StringOfNullIsEmpty) {
    EXPECT_EQ(DBString(QVariant()), "");
    EXPECT_EQ(DBString(QVariant(12)), "12");
    EXPECT_EQ(DBString(QVariant(QStringLiteral("Grüße"))), "Grüße");
}

TEST(DBUtilsTest, LongOfNullOrEmptyIsZero) {
    EXPECT_EQ(DBLong(QVariant()), 0);
    EXPECT_EQ(DBLong(QVariant(QString())), 0);
    EXPECT_EQ(DBLong(QVariant(QStringLiteral("42"))), 42);
    EXPECT_EQ(DBLong(QVariant(qint64(-7))), -7);
}

TEST(DBUtilsTest, LongRefusesTextAndOverflow) {
    try {
        DBLong(QVariant(QStringLiteral("abc")));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), Error::kTypeMismatch);
    }
    try {
        DBLong(QVariant(qint64(1) << 40));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), Error::kOverflow);
    }
}

}  // namespace
}  // namespace qvsearch
