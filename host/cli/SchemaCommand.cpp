/*
 * Prints the reference SQL script for the chosen backend to standard output without opening a
 * notebook.
 */
#include "host/cli/SchemaCommand.h"

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/db/SchemaInstaller.h"

namespace qvsearch::host {

void SchemaCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addOption({QStringLiteral("backend"),
                      QStringLiteral("The database the script is for: sqlite or postgresql."),
                      QStringLiteral("B")});
}

int SchemaCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("schema takes no arguments (\"%1\")")
                                .arg(parser.positionalArguments().join(QLatin1Char(' '))));
    }
    // Without --backend the value is empty, which matches neither name and is refused. Only the
    // exact words sqlite and postgresql are accepted.
    const QString name = parser.value(QStringLiteral("backend"));
    Backend backend = Backend::kSqlite;
    if (name == QLatin1String("postgresql")) {
        backend = Backend::kPostgres;
    } else if (name != QLatin1String("sqlite")) {
        throw CliUsageError(
            QStringLiteral("--backend wants sqlite or postgresql, not \"%1\"").arg(name));
    }
    // The script text comes from SchemaInstaller; nothing is run against a database.
    context.Out() << SchemaInstaller::ReferenceScript(backend);
    context.Out().flush();
    return 0;
}

}  // namespace qvsearch::host
