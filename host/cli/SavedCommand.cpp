/*
 * Lists saved hit lists or, with --load, makes one of them the session's hits. Both paths use
 * SavedResults over the notebook's framework. The load path reports the count Load returns and,
 * when Find knows the key, the search that found those hits.
 */
#include "host/cli/SavedCommand.h"

#include <QLocale>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SavedResults.h"

namespace qvsearch::host {

namespace {
// Option name used both where the option is declared and where Run tests and reads it.
const QString kLoad = QStringLiteral("load");
}  // namespace

void SavedCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addOption({kLoad,
                      QStringLiteral("Make the saved results of collection <key> the "
                                     "session's hits."),
                      QStringLiteral("key")});
}

int SavedCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("saved takes no arguments"));
    }
    host::Notebook& notebook = context.OpenNotebook();
    SavedResults saved(notebook.GetFramework());
    const QLocale locale(QLocale::English);
    QTextStream& out = context.Out();
    if (parser.isSet(kLoad)) {
        bool ok = false;
        const int32_t key = parser.value(kLoad).toInt(&ok);
        // Only a non-integer value is refused here; whether the key names a collection with saved
        // results is left to Load.
        if (!ok) throw CliUsageError(QStringLiteral("--load takes the key of a collection"));
        const int64_t hits = saved.Load(key);
        out << "Loaded " << locale.toString(static_cast<qlonglong>(hits)) << " hit"
            << (hits == 1 ? "" : "s") << " of the collection " << key << " into session \""
            << notebook.Session().Name() << "\"";
        if (const std::optional<SavedResults::Entry> entry = saved.Find(key)) {
            out << ", found by " << SavedResults::SearchText(*entry);
        }
        out << "." << Qt::endl;
        return 0;
    }
    // Key, saved (UTC), hits, by, the search that found them: one line each, newest first.
    for (const SavedResults::Entry& entry : saved.List()) {
        // Fixed-width columns: the key is right-justified to 6 and the hit count to 9. A single
        // hit prints "hit " with a trailing space, so the columns after it line up with "hits".
        out << QString::number(entry.collectionKey).rightJustified(6) << "  "
            << entry.savedUtc.toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")) << "  "
            << locale.toString(static_cast<qlonglong>(entry.hits)).rightJustified(9) << " hit"
            << (entry.hits == 1 ? " " : "s") << "  " << entry.savedBy << "  "
            << SavedResults::SearchText(entry) << "\n";
    }
    out.flush();
    return 0;
}

}  // namespace qvsearch::host
