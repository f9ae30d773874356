/*
 * Runs the render command: it checks the single search argument and the format, then opens the
 * notebook and finds the stored search by key or title. The search's criteria are rendered into a
 * QTextDocument. That document is written either to standard output as text in the chosen format,
 * or to the file given by -o, with the file reported on standard error.
 */
#include "host/cli/RenderCommand.h"

#include <QTextDocument>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/gui/CriteriaDocument.h"
#include "host/model/HostSearch.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormBuilder.h"

namespace qvsearch::host {

void RenderCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addPositionalArgument(QStringLiteral("search"),
                                 QStringLiteral("A stored search, by key or title."),
                                 QStringLiteral("SEARCH"));
    parser.addOption({QStringLiteral("format"),
                      QStringLiteral("The document's format: %1 (default: text).")
                          .arg(CriteriaDocument::FormatNames()),
                      QStringLiteral("FORMAT"), QStringLiteral("text")});
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("Write the document to FILE (default: standard output; an "
                                     "ODT document needs a file)."),
                      QStringLiteral("FILE")});
}

int RenderCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    const QStringList arguments = parser.positionalArguments();
    // Exactly one positional argument is accepted, so a title with blanks must arrive as one
    // quoted argument.
    if (arguments.size() != 1) {
        throw CliUsageError(QStringLiteral("render takes one search (quote a title with blanks)"));
    }
    const std::optional<CriteriaDocument::Format> format =
        CriteriaDocument::FormatNamed(parser.value(QStringLiteral("format")));
    if (!format) {
        throw CliUsageError(
            QStringLiteral("the format \"%1\" is not one of %2")
                .arg(parser.value(QStringLiteral("format")), CriteriaDocument::FormatNames()));
    }
    const QString output = parser.value(QStringLiteral("output"));
    // ODT output is refused without -o, before the notebook is opened, since it is only ever
    // written to a file through CriteriaDocument::Write.
    if (*format == CriteriaDocument::Format::kOdt && output.isEmpty()) {
        throw CliUsageError(QStringLiteral("an ODT document needs a file: give -o FILE"));
    }

    Notebook& notebook = context.OpenNotebook();
    const std::shared_ptr<HostSearch> search = SearchFormBuilder(notebook).Find(arguments.first());
    QTextDocument document;
    CriteriaDocument::Render(notebook.GetFramework(), *search, document);
    if (output.isEmpty()) {
        context.Out() << CriteriaDocument::Text(document, *format);
        // Flushes so the whole document reaches the stream before the command returns.
        context.Out().flush();
    } else {
        CriteriaDocument::Write(document, *format, output);
        context.Err() << "Wrote the criteria of \"" << search->Title() << "\" to " << output
                      << Qt::endl;
    }
    return 0;
}

}  // namespace qvsearch::host
