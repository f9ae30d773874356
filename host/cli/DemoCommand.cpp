/*
 * Runs the demo. It reuses the current notebook, adding the connecting role for the current
 * connection, or creates one with default demo options. It then prints the notebook summary and
 * runs the demo collection search with the replace join, listing its first hits. The notebook must
 * exist before the summary is printed and before the search is looked up by title, so those steps
 * come after the create-or-reuse branch.
 */
#include "host/cli/DemoCommand.h"

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/cli/InitCommand.h"
#include "host/cli/SearchCommand.h"
#include "host/cli/SummaryCommand.h"
#include "host/db/Database.h"
#include "host/model/HostSearch.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormBuilder.h"

namespace qvsearch::host {

namespace {
// The same number is the listing limit and the count shown in the heading, so the two always
// agree.
constexpr int64_t kShownHits = 10;
}  // namespace

void DemoCommand::AddOptions(QCommandLineParser&) const {}

int DemoCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("demo takes no arguments"));
    }
    if (context.NotebookExists()) {
        context.Err() << "Using the notebook " << context.NotebookName() << "." << Qt::endl;
        InitCommand::AddConnectingRole(context, context.Connection());
    } else {
        InitCommand::Create(context, DemoNotebookOptions{}, /*force=*/false);
    }
    SummaryCommand::Print(context);

    // The demo collection search, run the way a scientist would: its hits replace the
    // session's.
    host::Notebook& notebook = context.OpenNotebook();
    const std::optional<int32_t> demo =
        notebook.SearchKeyByTitle(DemoNotebookGenerator::CollectionSearchTitle());
    // When no search has the demo collection title, the demo ends after the summary with exit code
    // 0 and runs nothing.
    if (!demo) return 0;
    const std::shared_ptr<HostSearch> search = notebook.SearchByKey(*demo);
    // The join type is stored on the search before the run, so its hits replace the session's
    // instead of combining with them.
    SearchFormBuilder(notebook).SetJoinType(*search, kJoinTypeReplace);
    context.Out() << "\nRunning search " << search->Key() << " \"" << search->Title()
                  << "\" (the first " << kShownHits << " hits):\n";
    SearchCommand::Listing listing;
    listing.limit = kShownHits;
    // The listing limit keeps the output to the first kShownHits rows however many hits the search
    // finds.
    SearchCommand::RunAndList(context, *search, listing);
    context.Out() << "\nNext: qvsearch search --name contains:buffer --state is:Approved "
                     "--as-of 2024-06-30\n"
                     "      qvsearch search --owner \"is:O'Brien\" --join refine-collection\n"
                     "      qvsearch history "
                  << search->Key() << "    qvsearch --help" << Qt::endl;
    return 0;
}

}  // namespace qvsearch::host
