#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "support/ChildTest.h"

// Test programs run with a Qt application object (Qt Sql, time zones and the controls' widgets
// want one). Without a display the widgets draw offscreen, so the tests run headless and can
// still save what a control looks like. Started by a test as its child, a program runs the role
// it was given instead of the tests (a role that asks for it, before there is an application).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    using qvsearch::test::ChildTest;
    if (const std::optional<int> exitCode =
            ChildTest::RunRoleIfChild(ChildTest::Phase::kWithoutApplication)) {
        return *exitCode;
    }
    QApplication app(argc, argv);
    // What windows keep between runs goes to a folder of this run, not the user's.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    if (const std::optional<int> exitCode = ChildTest::RunRoleIfChild()) {
        return *exitCode;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
