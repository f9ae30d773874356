#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "host/db/ConnectionSettings.h"

namespace qvsearch::test {

// A test that needs a second program (a lock holder to kill, say) runs its own test program again
// as a child in a role: a function registered under a name with ChildRole, which the child's
// main runs instead of the tests (RunRoleIfChild). The database's settings and the arguments
// travel in the environment; the role reads them with ChildSettings and ChildArgument. The
// child's standard output is the parent's to read.
class ChildTest {
public:
    using Role = std::function<void()>;
    // Whether main runs a role before it makes the program's application object or after.
    enum class Phase { kWithApplication, kWithoutApplication };
    struct RoleEntry {
        Role run;
        Phase phase = Phase::kWithApplication;
    };

    // Starts the child in role; Process()->state() tells whether it runs.
    ChildTest(const QString& role, const host::ConnectionSettings& settings,
              const QStringList& arguments);
    // Kills the child if it still runs.
    ~ChildTest();
    ChildTest(const ChildTest&) = delete;
    ChildTest& operator=(const ChildTest&) = delete;

    QProcess& Process() { return mProcess; }
    // Waits up to timeoutMs for a line of the child's standard output that reads line; false
    // when the child ends or the time runs out first.
    bool WaitForLine(const QString& line, int timeoutMs);

    // In main: when this process is a child whose role runs in phase, runs the role and returns
    // the exit code (1 for an error the role raised or, after the application object exists, a
    // role nobody registered); nothing otherwise.
    static std::optional<int> RunRoleIfChild(Phase phase = Phase::kWithApplication);
    // In the child's role.
    static host::ConnectionSettings ChildSettings();
    static QString ChildArgument(int index);

    // The registered roles, by name.
    static std::map<QString, RoleEntry>& Roles();

private:
    QProcess mProcess;
};

// Registers a role at start-up: "const ChildRole kHolder(\"name\", [] { ... });" at namespace
// scope of a test file.
struct ChildRole {
    ChildRole(const char* name, ChildTest::Role role,
              ChildTest::Phase phase = ChildTest::Phase::kWithApplication) {
        ChildTest::Roles().emplace(QString::fromLatin1(name),
                                   ChildTest::RoleEntry{std::move(role), phase});
    }
};

}  // namespace qvsearch::test
