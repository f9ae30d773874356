#include <QCoreApplication>
#include <gtest/gtest.h>

// Test programs run with a Qt application object (Qt Sql and time zones want one).
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
