/*
 * Prints the shared session: its name, key, owner, and whether it was resumed or has just started.
 * It also prints how many hits it holds and whether they are section or collection hits. With
 * --end, it ends the session only after printing, so the report shows the state just before the
 * hits were dropped.
 */
#include "host/cli/SessionCommand.h"

#include <QLocale>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/db/Database.h"
#include "host/model/HitList.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"

namespace qvsearch::host {

void SessionCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addOption({QStringLiteral("end"),
                      QStringLiteral("End the session: its hits and section locks go; the next "
                                     "command starts a new one.")});
}

int SessionCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("session takes no arguments"));
    }
    host::Notebook& notebook = context.OpenNotebook();
    const HostSession& session = notebook.Session();
    // Counts are read before any --end, so they describe the hits that ending will remove.
    const HitList::Counts counts = HitList(notebook.GetFramework()).Count();
    const QString login = notebook.User().login;
    // A fixed English locale makes the count format the same everywhere, for example 1234 prints
    // as "1,234".
    const QLocale locale(QLocale::English);
    QTextStream& out = context.Out();
    out << "Session \"" << session.Name() << "\" (key " << session.Key() << ") of " << login
        << (session.WasResumed() ? "" : ", started now") << "\n"
        << "  " << locale.toString(static_cast<qlonglong>(counts.Listed())) << " hit"
        << (counts.Listed() == 1 ? "" : "s")
        << (counts.Listed() == 0     ? ""
            : counts.sectionHits > 0 ? " (sections)"
                                     : " (collections)")
        << "\n";
    if (parser.isSet(QStringLiteral("end"))) {
        // Ending comes last, after the notebook's counts and session data have been printed.
        notebook.EndSession();
        out << "The session has ended; its hits are gone.\n";
    }
    out.flush();
    return 0;
}

}  // namespace qvsearch::host
