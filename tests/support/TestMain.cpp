#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/ChildTest.h"

// Test programs run with a Qt application object (Qt Sql and time zones want one). Started by a
// test as its child, a program runs the role it was given instead of the tests.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (const std::optional<int> exitCode = qvsearch::test::ChildTest::RunRoleIfChild()) {
        return *exitCode;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
