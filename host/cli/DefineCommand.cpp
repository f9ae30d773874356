/*
 * Defines a search from a search form XML file: loads the one file, passes its root element to a
 * SearchFormBuilder on the opened notebook, and reports the resulting search. The report gives the
 * key, the title and the section count of the form as it is now. It ends with the command that
 * runs the search.
 */
#include "host/cli/DefineCommand.h"

#include <pugixml.hpp>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/cli/CliXml.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormBuilder.h"

namespace qvsearch::host {

void DefineCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The search form file (XML, see the README)."),
                                 QStringLiteral("FILE"));
}

int DefineCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    // Zero files or several files are a usage error, raised before any file is read or the
    // notebook is opened.
    if (parser.positionalArguments().size() != 1) {
        throw CliUsageError(QStringLiteral("define wants one search form file"));
    }
    pugi::xml_document form;
    CliXml::Load(parser.positionalArguments().first(), form);
    const std::shared_ptr<HostSearch> search =
        SearchFormBuilder(context.OpenNotebook()).Define(form.document_element());
    // The section count of the form after Define decides the plural: 1 prints "section", 3 prints
    // "sections".
    const size_t sections = search->HostFormNow()->Sections().size();
    context.Out() << "Search " << search->Key() << " \"" << search->Title() << "\" has " << sections
                  << " section" << (sections == 1 ? "" : "s") << ". Run it with: qvsearch search "
                  << search->Key() << Qt::endl;
    return 0;
}

}  // namespace qvsearch::host
