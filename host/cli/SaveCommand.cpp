#include "host/cli/SaveCommand.h"

#include <QLocale>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/db/Database.h"
#include "host/model/HitList.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SavedResults.h"
#include "host/model/SearchFormBuilder.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {

void SaveCommand::AddOptions(QCommandLineParser&) const {}

int SaveCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("save takes no arguments"));
    }
    host::Notebook& notebook = context.OpenNotebook();
    const HitList::Counts counts = HitList(notebook.GetFramework()).Count();
    // Section hits are saved by a section engine, collection hits by a collection engine: the
    // engine chooses the type of the new collection.
    const bool sections = counts.sectionHits > 0;
    const std::shared_ptr<HostSearch> search = SearchFormBuilder(notebook).SavingSearch();
    const int32_t key = notebook.SaveResults(*search);
    // The hits the user may still see: a grant withdrawn since the search keeps its hit out.
    const std::optional<SavedResults::Entry> saved =
        SavedResults(notebook.GetFramework()).Find(key);
    const int64_t hits = saved ? saved->hits : 0;
    const QLocale locale(QLocale::English);
    context.Out() << "Saved " << locale.toString(static_cast<qlonglong>(hits))
                  << (sections ? " section" : " collection") << (hits == 1 ? "" : "s")
                  << " as the collection " << key << " \"Search Results\"";
    if (saved) context.Out() << ", found by " << SavedResults::SearchText(*saved);
    context.Out() << "." << Qt::endl;
    return 0;
}

}  // namespace qvsearch::host
