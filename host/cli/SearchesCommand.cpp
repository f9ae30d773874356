/*
 * Lists each stored search as a two-line entry: the key and title, then the shortened engine class
 * and the form's sections with their type names. Each summary from the notebook is reloaded by key
 * so that its current form can be read.
 */
#include "host/cli/SearchesCommand.h"

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionType.h"
#include "host/model/Notebook.h"
#include "qvsearch/ClassFactory.h"

namespace qvsearch::host {

void SearchesCommand::AddOptions(QCommandLineParser&) const {}

int SearchesCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("searches takes no arguments"));
    }
    host::Notebook& notebook = context.OpenNotebook();
    QTextStream& out = context.Out();
    for (const host::Notebook::SearchSummary& summary : notebook.Searches()) {
        const std::shared_ptr<HostSearch> search = notebook.SearchByKey(summary.key);
        QString engine = summary.engineClass;
        // QString::remove drops every occurrence of the text FullClassName yields for an empty
        // name, which shortens the engine class shown.
        engine.remove(FullClassName(QString()));
        // A key is padded on the left to four characters, so 7 prints as "   7". Longer keys are
        // not cut.
        out << QString::number(summary.key).rightJustified(4) << "  " << summary.title << "\n"
            << "      " << engine << ", form:";
        const auto sections = search->HostFormNow()->Sections();
        // The marker takes the place of an empty list, so the line never ends with a bare "form:".
        if (sections.empty()) out << " (no sections)";
        for (const std::shared_ptr<HostSection>& section : sections) {
            out << " \"" << section->Name() << "\" (" << section->HostType()->Name() << ")";
        }
        out << "\n";
    }
    out.flush();
    return 0;
}

}  // namespace qvsearch::host
