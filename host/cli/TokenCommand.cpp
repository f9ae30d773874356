/*
 * Issues or revokes access tokens for the notebook's resolved user. Opening the notebook decides
 * which user that is. The token text goes alone to standard output, and the notice about it goes
 * to standard error, so a script can capture just the token.
 */
#include "host/cli/TokenCommand.h"

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/model/AccessTokens.h"
#include "host/model/Notebook.h"

namespace qvsearch::host {

void TokenCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addOption({QStringLiteral("revoke"),
                      QStringLiteral("Revoke every token of the user rather than issue one.")});
}

int TokenCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("token takes no arguments (the user is --user)"));
    }
    // Opening the notebook resolves the user as every command does: on PostgreSQL only the
    // connecting role's own user, or any user for an administrator.
    Notebook& notebook = context.OpenNotebook();
    // The login comes from the notebook's resolved user, not from the command line, so --user
    // rules pass through OpenNotebook.
    const QString login = notebook.User().login;
    AccessTokens tokens(notebook.HostDatabase());
    if (parser.isSet(QStringLiteral("revoke"))) {
        // Revoking returns early, so no new token is issued in the same run. A count of 1 prints
        // as "1 token", anything else as "N tokens".
        const int revoked = tokens.Revoke(login);
        context.Err() << "Revoked " << revoked << " token" << (revoked == 1 ? "" : "s") << " of "
                      << login << "." << Qt::endl;
        return 0;
    }
    // Issue's return value is printed right away and is not stored here. Per the notice that
    // follows, this is the only time the token is shown.
    context.Out() << tokens.Issue(login) << Qt::endl;
    context.Err() << "A token for " << login
                  << ": keep it secret; it is shown only now (send it as \"Authorization: Bearer "
                     "<token>\")."
                  << Qt::endl;
    return 0;
}

}  // namespace qvsearch::host
