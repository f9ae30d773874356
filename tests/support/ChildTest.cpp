/*
 * Runs the test program again as a child in a named role and lets the child read what the parent
 * sent. The constructor packs the role name, the database settings and the arguments into
 * environment variables and starts the program's own executable with no command-line arguments. In
 * the child, main calls RunRoleIfChild, which looks the name up in the registry that ChildRole
 * fills at start-up, and the role reads its inputs back with ChildSettings and ChildArgument. The
 * parent reads the child's standard output line by line with WaitForLine.
 */
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <cstdio>

#include "qvsearch/Error.h"

namespace qvsearch::test {

namespace {
// The names of the environment variables; the constructor writes each one and the child's static
// readers read the same names back.
constexpr const char* kChild = "QVSEARCH_CHILD";
constexpr const char* kBackend = "QVSEARCH_CHILD_BACKEND";
constexpr const char* kSqlitePath = "QVSEARCH_CHILD_SQLITE";
constexpr const char* kConnInfo = "QVSEARCH_CHILD_CONNINFO";
constexpr const char* kSchema = "QVSEARCH_CHILD_SCHEMA";
constexpr const char* kKind = "QVSEARCH_CHILD_KIND";
constexpr const char* kArguments = "QVSEARCH_CHILD_ARGS";
}  // namespace

ChildTest::ChildTest(const QString& role, const host::ConnectionSettings& settings,
                     const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChild), role);
    environment.insert(QLatin1String(kBackend), settings.backend == host::Backend::kSqlite
                                                    ? QStringLiteral("sqlite")
                                                    : QStringLiteral("postgres"));
    environment.insert(QLatin1String(kSqlitePath), settings.sqlitePath);
    environment.insert(QLatin1String(kConnInfo), settings.postgresConnInfo);
    environment.insert(QLatin1String(kSchema), settings.postgresSchema);
    environment.insert(QLatin1String(kKind), QString::number(settings.databaseKind));
    // ChildArgument splits on the same '\x1f' character, so ChildArgument(i) gives element i of
    // arguments.
    environment.insert(QLatin1String(kArguments), arguments.join(QLatin1Char('\x1f')));
    mProcess.setProcessEnvironment(environment);
    // The child's standard error goes straight to the parent's, so only standard output reaches
    // the channel that WaitForLine reads.
    mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mProcess.start(QCoreApplication::applicationFilePath(), {});
    // The result of the wait is not checked here; a caller learns whether the child runs from
    // Process().state().
    mProcess.waitForStarted(10000);
}

ChildTest::~ChildTest() {
    if (mProcess.state() == QProcess::NotRunning) return;
    mProcess.kill();
    mProcess.waitForFinished(10000);
}

bool ChildTest::WaitForLine(const QString& line, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (true) {
        // Reads every complete line already buffered before it waits again; lines that do not
        // match are consumed and dropped. Trimming lets "ready\n" or "ready\r\n" match "ready".
        while (mProcess.canReadLine()) {
            if (QString::fromUtf8(mProcess.readLine()).trimmed() == line) return true;
        }
        // The time left is measured from one timer across all waits, so the total stays within
        // timeoutMs: with 5000 ms and 1200 elapsed, the next wait gets 3800.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || mProcess.state() == QProcess::NotRunning) return false;
        mProcess.waitForReadyRead(static_cast<int>(left));
    }
}

std::map<QString, ChildTest::RoleEntry>& ChildTest::Roles() {
    static std::map<QString, RoleEntry> roles;
    return roles;
}

// In the phase before the application object exists, an unknown name or a role of the other phase
// gives nullopt, so main goes on and calls again with kWithApplication. Only that later call
// reports an unknown name as exit code 1.
std::optional<int> ChildTest::RunRoleIfChild(Phase phase) {
    if (!qEnvironmentVariableIsSet(kChild)) return std::nullopt;
    const QString name = qEnvironmentVariable(kChild);
    const auto role = Roles().find(name);
    if (phase == Phase::kWithoutApplication &&
        (role == Roles().end() || role->second.phase != phase)) {
        return std::nullopt;
    }
    if (role == Roles().end()) {
        std::fprintf(stderr, "no child role \"%s\"\n", qPrintable(name));
        return 1;
    }
    // Only Error becomes exit code 1; any other exception leaves this function.
    try {
        role->second.run();
    } catch (const Error& error) {
        std::fprintf(stderr, "child role %s: %s\n", qPrintable(name), qPrintable(error.ToString()));
        return 1;
    }
    return 0;
}

host::ConnectionSettings ChildTest::ChildSettings() {
    host::ConnectionSettings settings;
    // Any other value, including an unset variable, selects PostgreSQL.
    settings.backend = qEnvironmentVariable(kBackend) == QLatin1String("sqlite")
                           ? host::Backend::kSqlite
                           : host::Backend::kPostgres;
    settings.sqlitePath = qEnvironmentVariable(kSqlitePath);
    settings.postgresConnInfo = qEnvironmentVariable(kConnInfo);
    settings.postgresSchema = qEnvironmentVariable(kSchema);
    // toInt gives 0 when the variable is unset or not a number.
    settings.databaseKind = qEnvironmentVariable(kKind).toInt();
    return settings;
}

QString ChildTest::ChildArgument(int index) {
    // value gives an empty string for an index past the last argument.
    return qEnvironmentVariable(kArguments).split(QLatin1Char('\x1f')).value(index);
}

}  // namespace qvsearch::test
