#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "support/ChildTest.h"

// Test programs run with a Qt application object (Qt Sql, time zones and the controls' widgets
// want one). Without a display the widgets draw offscreen, so the tests run headless and can
// still save what a control looks like. Started by a test as its child, a program runs the role
// it was given instead of the tests, with a core application only when the role asks for one.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A child whose role is a command line's gets what a command line has.
    const std::unique_ptr<QCoreApplication> app =
        qvsearch::test::ChildTest::ChildWantsCoreApplication()
            ? std::make_unique<QCoreApplication>(argc, argv)
            : std::make_unique<QApplication>(argc, argv);
    if (const std::optional<int> exitCode = qvsearch::test::ChildTest::RunRoleIfChild()) {
        return *exitCode;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
