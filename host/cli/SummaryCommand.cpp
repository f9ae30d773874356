/*
 * Prints the notebook's name and database kind, the NotebookSummary text, and a block for each
 * stored search. Each search block shows its engine class and the engine's own XML for the
 * "storage" and "export" purposes. It ends with the current session and its user. Print is static
 * so that other callers can produce the same report without going through the command line.
 */
#include "host/cli/SummaryCommand.h"

#include <pugixml.hpp>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/cli/CliXml.h"
#include "host/db/Database.h"
#include "host/demo/NotebookSummary.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {

namespace {

// The engine's configuration as the engine itself writes it (purpose "storage" names the
// target type by key, "export" by name).
QString EngineConfiguration(IQVSearchEngine& engine, const char* purpose) {
    // A throwaway document supplies a "configuration" parent for XMLAppendData to write into. Only
    // what the engine appends beneath it is printed.
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("configuration");
    engine.QVObject()->XMLAppendData(parent, QString::fromLatin1(purpose));
    // Only the first child the engine appends is rendered. "(empty)" stands in when the engine
    // appends nothing.
    return parent.first_child() ? CliXml::Text(parent.first_child()) : QStringLiteral("(empty)");
}

}  // namespace

void SummaryCommand::AddOptions(QCommandLineParser&) const {}

int SummaryCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("summary takes no arguments"));
    }
    Print(context);
    return 0;
}

void SummaryCommand::Print(CliContext& context) {
    host::Notebook& notebook = context.OpenNotebook();
    Database& db = notebook.HostDatabase();
    QTextStream& out = context.Out();
    out << "Notebook " << context.NotebookName() << " (database kind " << db.DatabaseKind()
        << ")\n";
    out << NotebookSummary::Read(db).ToText() << "\n";

    // Each search's engine, created by class name and initialised from the stored
    // configuration, writes the configuration it holds.
    const std::vector<host::Notebook::SearchSummary> searches = notebook.Searches();
    // The heading appears only when there is at least one search to list under it.
    if (!searches.empty()) out << "\nSearches\n";
    for (const host::Notebook::SearchSummary& search : searches) {
        // The engine's configuration is printed twice, because "storage" and "export" name the
        // target type differently.
        const std::shared_ptr<IQVSearchEngine> engine = notebook.SearchByKey(search.key)->Engine();
        out << "  " << search.key << "  " << search.title << "\n"
            << "      engine      " << search.engineClass << "\n"
            << "      stored as   " << EngineConfiguration(*engine, "storage") << "\n"
            << "      exported as " << EngineConfiguration(*engine, "export") << "\n";
    }
    const HostSession& session = notebook.Session();
    out << "\nSession \"" << session.Name() << "\" (key " << session.Key() << ") of "
        << notebook.User().login << "\n";
    out.flush();
}

}  // namespace qvsearch::host
