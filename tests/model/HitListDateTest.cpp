#include <gtest/gtest.h>

#include <QDateTime>
#include <QVariant>

#include "host/model/HitList.h"

namespace qvsearch::host {
namespace {

// The dates of a listed row as the backends give them: SQLite's text read by position (and
// any other text by its format, as before), PostgreSQL's date-time as it is.
TEST(HitListDateTest, ReadsTheStoredTextAsUtcOrNothing) {
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 34, 56), Qt::UTC);
    struct Case {
        QVariant value;
        QDateTime expected;  // invalid: no date
    };
    const Case cases[] = {
        {QStringLiteral("2024-03-05 12:34:56"), noon},
        {QStringLiteral("2024-03-05 12:34:56.789"), noon},
        {QStringLiteral("2024-02-29 00:00:00"),
         QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC)},
        {QStringLiteral("2023-02-29 00:00:00"), {}},
        {QStringLiteral("2024-03-05 24:00:00"), {}},
        {QStringLiteral("2024-03-05T12:34:56"), {}},
        {QStringLiteral("2024-03-05"), {}},
        {QStringLiteral("2024-0x-05 12:34:56"), {}},
        {QStringLiteral("+2024-03-05 12:34:5"), {}},
        {QString(), {}},
        {QVariant(), {}},
        {QDateTime(QDate(2024, 3, 5), QTime(12, 34, 56)), noon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        const QDateTime read = HitList::UtcDateTime(c.value);
        ASSERT_EQ(read.isValid(), c.expected.isValid());
        if (read.isValid()) {
            EXPECT_EQ(read, c.expected);
            EXPECT_EQ(read.timeSpec(), Qt::UTC);
        }
    }
}

}  // namespace
}  // namespace qvsearch::host
