/*
 * Implements the hits command: it refuses positional arguments and reads the format and limit
 * before opening the notebook. A HitPrinter then counts the session's hits and prints them to
 * standard output, and the total goes to standard error.
 */
#include "host/cli/HitsCommand.h"

#include <QLocale>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/cli/HitPrinter.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"

namespace qvsearch::host {

void HitsCommand::AddOptions(QCommandLineParser& parser) const { HitPrinter::AddOptions(parser); }

int HitsCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("hits takes no arguments"));
    }
    const HitPrinter::Format format = HitPrinter::FormatOf(parser, context.OutIsTerminal());
    const std::optional<int64_t> limit = HitPrinter::LimitOf(parser);
    host::Notebook& notebook = context.OpenNotebook();
    HitPrinter printer(notebook, context.Out(), format);
    // Count runs before Print because Print writes only the hits Count listed. The summary below
    // compares this total with the number Print returns, for example "250 hits in session ... (10
    // shown)." when --limit 10 is given.
    const int64_t total = printer.Count().Listed();
    const int64_t shown = printer.Print(limit);
    const QLocale locale(QLocale::English);
    context.Err() << locale.toString(static_cast<qlonglong>(total)) << " hit"
                  << (total == 1 ? "" : "s") << " in session \"" << notebook.Session().Name()
                  << "\"";
    if (shown < total)
        context.Err() << " (" << locale.toString(static_cast<qlonglong>(shown)) << " shown)";
    context.Err() << "." << Qt::endl;
    return 0;
}

}  // namespace qvsearch::host
