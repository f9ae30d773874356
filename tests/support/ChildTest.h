#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <set>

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

    // In main: when this process is a child, runs its role and returns the exit code (1 for an
    // error the role raised or a role nobody registered); nothing otherwise.
    static std::optional<int> RunRoleIfChild();
    // In the child's role.
    static host::ConnectionSettings ChildSettings();
    static QString ChildArgument(int index);

    // The registered roles, by name.
    static std::map<QString, Role>& Roles();
    // The roles that run with a core application only, as a command line does (no widgets).
    static std::set<QString>& CoreApplicationRoles();
    // In main, before the application object is made: whether this process is a child whose
    // role wants a core application only.
    static bool ChildWantsCoreApplication();

private:
    QProcess mProcess;
};

// The application object a child's role runs with.
enum class ChildApplication { kWidgets, kCore };

// Registers a role at start-up: "const ChildRole kHolder(\"name\", [] { ... });" at namespace
// scope of a test file.
struct ChildRole {
    ChildRole(const char* name, ChildTest::Role role,
              ChildApplication application = ChildApplication::kWidgets) {
        ChildTest::Roles().emplace(QString::fromLatin1(name), std::move(role));
        if (application == ChildApplication::kCore) {
            ChildTest::CoreApplicationRoles().insert(QString::fromLatin1(name));
        }
    }
};

}  // namespace qvsearch::test
