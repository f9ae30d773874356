#include "host/cli/SummaryCommand.h"

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/db/Database.h"
#include "host/demo/NotebookSummary.h"
#include "qvsearch/IQVDatabase.h"

namespace qvsearch::host {

void SummaryCommand::AddOptions(QCommandLineParser&) const {}

int SummaryCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("summary takes no arguments"));
    }
    Print(context);
    return 0;
}

void SummaryCommand::Print(CliContext& context) {
    Database& db = context.Notebook();
    QTextStream& out = context.Out();
    out << "Notebook " << context.NotebookName() << " (database kind " << db.DatabaseKind()
        << ")\n";
    out << NotebookSummary::Read(db).ToText() << "\n";

    const std::shared_ptr<IQVRecordset> searches = db.OpenRecordset(
        QStringLiteral("SELECT primary_key, title, engine_class, config_xml FROM eln_searches "
                       "ORDER BY primary_key"),
        0, 1, 1);
    if (!searches->AtEnd()) out << "\nSearches\n";
    for (; !searches->AtEnd(); searches->MoveNext()) {
        const QVariant config = searches->Field(QStringLiteral("config_xml"));
        out << "  " << searches->Field(QStringLiteral("primary_key")).toString() << "  "
            << searches->Field(QStringLiteral("title")).toString() << "\n"
            << "      engine  " << searches->Field(QStringLiteral("engine_class")).toString()
            << "\n"
            << "      stored  " << (config.isNull() ? QStringLiteral("(none)") : config.toString())
            << "\n";
    }
    searches->Close();
    out.flush();
}

}  // namespace qvsearch::host
