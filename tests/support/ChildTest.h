#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "host/db/ConnectionSettings.h"

namespace qvsearch::test {

// A test that needs a second program (a lock holder to kill, say) runs a disabled test of its own
// test program in a child process: Start runs "<this program> --gtest_filter=<childTest>" with
// the database's settings and the arguments in the environment; the child test reads them with
// ChildSettings and ChildArgument. The child's standard output is the parent's to read.
class ChildTest {
public:
    // Starts the child; Process()->state() tells whether it runs.
    ChildTest(const QString& childTest, const host::ConnectionSettings& settings,
              const QStringList& arguments);
    // Kills the child if it still runs.
    ~ChildTest();
    ChildTest(const ChildTest&) = delete;
    ChildTest& operator=(const ChildTest&) = delete;

    QProcess& Process() { return mProcess; }
    // Waits up to timeoutMs for a line of the child's standard output that reads line; false
    // when the child ends or the time runs out first.
    bool WaitForLine(const QString& line, int timeoutMs);

    // In the child: whether this process is a child run by a ChildTest.
    static bool IsChild();
    static host::ConnectionSettings ChildSettings();
    static QString ChildArgument(int index);

private:
    QProcess mProcess;
};

}  // namespace qvsearch::test
