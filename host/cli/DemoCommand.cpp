#include "host/cli/DemoCommand.h"

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/cli/InitCommand.h"
#include "host/cli/SummaryCommand.h"

namespace qvsearch::host {

void DemoCommand::AddOptions(QCommandLineParser&) const {}

int DemoCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("demo takes no arguments"));
    }
    if (context.NotebookExists()) {
        context.Err() << "Using the notebook " << context.NotebookName() << "." << Qt::endl;
    } else {
        InitCommand::Create(context, DemoNotebookOptions{}, /*force=*/false);
    }
    SummaryCommand::Print(context);
    return 0;
}

}  // namespace qvsearch::host
