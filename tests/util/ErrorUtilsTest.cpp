/*
 * Checks ReportError against a TestFramework that records message boxes and log lines, and checks
 * the text of EventLogLine. An error shows one box, whose text is "Sorry, " plus the description
 * ending in a single point, and logs six lines. The error numbers 32755 and 0 show and log
 * nothing.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "support/TestFramework.h"
#include "util/ErrorUtils.h"

namespace qvsearch {
namespace {

// The report touches only the framework's log and message boxes, which the test framework
// writes down ("title|text|icon").
using test::TestFramework;

TEST(ErrorUtilsTest, ShowsSorryWithOnePointAndLogsSixLines) {
    TestFramework framework(nullptr);
    ReportError(Error(Error::kObjectError, QStringLiteral("Engine::XMLSearch/x"),
                      QStringLiteral("join type not supported")),
                QStringLiteral("Title"), &framework);
    ASSERT_EQ(framework.messages.size(), 1);
    EXPECT_EQ(framework.messages[0],
              "Title|Sorry, join type not supported.|" + QString::number(kMessageExclamation));
    // The log opens with an empty line, then gives the title, the message as shown, the source,
    // and the error number in decimal.
    const QStringList expected = {QString(),
                                  "The Following Error Message Appeared:",
                                  "Title: Title",
                                  "Message: Sorry, join type not supported.",
                                  "Source: Engine::XMLSearch/x",
                                  "Number: -2147220991"};
    EXPECT_EQ(framework.log, expected);

    framework.messages.clear();
    // The description already ends with a point, so no second one may be added: "done." must give
    // "Sorry, done.".
    ReportError(Error(1, QString(), QStringLiteral("done.")), QStringLiteral("T"), &framework);
    EXPECT_TRUE(framework.messages[0].startsWith("T|Sorry, done.|"))
        << framework.messages[0].toStdString();
}

TEST(ErrorUtilsTest, CancelledAndZeroShowNothing) {
    TestFramework framework(nullptr);
    // Both this number and 0 below must leave the message list and the log empty.
    ReportError(Error(32755, QString(), QStringLiteral("cancelled")), QStringLiteral("T"),
                &framework);
    ReportError(Error(0, QString(), QString()), QStringLiteral("T"), &framework);
    EXPECT_TRUE(framework.messages.isEmpty());
    EXPECT_TRUE(framework.log.isEmpty());
}

TEST(ErrorUtilsTest, EmptyTitleNamesTheLibraryFolder) {
    TestFramework framework(nullptr);
    // With an empty title, the box's title must start with "Error in /" followed by a path.
    ReportError(Error(5, QString(), QStringLiteral("x")), QString(), &framework);
    ASSERT_EQ(framework.messages.size(), 1);
    EXPECT_TRUE(framework.messages[0].startsWith(QStringLiteral("Error in /")))
        << framework.messages[0].toStdString();
}

TEST(ErrorUtilsTest, EventLineHasTheAddInPrefix) {
    // The line is the fixed prefix, then the control name and the event name joined by a point,
    // then a colon and the text.
    EXPECT_EQ(
        EventLogLine(QStringLiteral("CollectionQueryCtl"), QStringLiteral("mNameCheckBox_Click"),
                     QStringLiteral("Name Check Box Clicked")),
        "==>> Corvane Add-ins: CollectionQueryCtl.mNameCheckBox_Click: Name Check Box "
        "Clicked");
}

}  // namespace
}  // namespace qvsearch
