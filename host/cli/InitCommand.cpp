/*
 * Creates a notebook filled with demo data. Run parses and range-checks --collections and --seed,
 * then Create closes any open notebook and builds the new one. On PostgreSQL this happens inside
 * one write transaction that clears an existing notebook only under --force. On SQLite the
 * notebook is built in a side file ending in .partial and renamed over the target once filled.
 * Fill serves both paths: it announces the work and, only when standard output is a terminal,
 * hooks a ProgressBar to the generator's progress callback.
 */
#include "host/cli/InitCommand.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/cli/ProgressBar.h"
#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/Notebook.h"
#include "host/model/NotebookUser.h"

namespace qvsearch::host {

namespace {

// Upper bound for --collections; Run refuses values above it or below zero, so zero collections is
// accepted.
constexpr int32_t kMaxCollections = 10'000'000;

// Deletes the file and each side file with the listed suffixes. QFile::remove just returns false
// for a name that does not exist, so this serves both to clear leftovers and to clean up after a
// failure.
void RemoveSqliteFiles(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm", "-locks"}) {
        QFile::remove(path + QLatin1String(suffix));
    }
}

NotebookSummary Fill(Database& db, CliContext& context, DemoNotebookOptions options) {
    context.Err() << "Creating " << context.NotebookName() << " with "
                  << QLocale(QLocale::English).toString(options.collections)
                  << " collections (seed " << options.seed << ")..." << Qt::endl;
    // With a null stream the bar stays disabled, so when output is not a terminal no callback is
    // installed and the generator reports no progress.
    ProgressBar bar(context.OutIsTerminal() ? context.OutFile() : nullptr);
    if (bar.Enabled()) {
        context.Out().flush();
        options.progress = [&bar](const QString& stage, int64_t done, int64_t total) {
            bar.Update(stage, done, total);
        };
    }
    NotebookSummary summary = DemoNotebookGenerator(db).Generate(options);
    // Ends an open bar line; if Generate throws instead, the bar's destructor calls Finish.
    bar.Finish();
    return summary;
}

}  // namespace

void InitCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addOption({QStringLiteral("collections"),
                      QStringLiteral("Number of lab collections to create (default %1).")
                          .arg(DemoNotebookOptions::kDefaultCollections),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("seed"),
                      QStringLiteral("Seed of the demo data; the same seed gives the same "
                                     "notebook (default %1).")
                          .arg(DemoNotebookOptions::kDefaultSeed),
                      QStringLiteral("S")});
    parser.addOption({QStringLiteral("force"),
                      QStringLiteral("Replace an existing notebook (its data is lost).")});
}

int InitCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("init takes no arguments (\"%1\")")
                                .arg(parser.positionalArguments().join(QLatin1Char(' '))));
    }
    DemoNotebookOptions options;
    if (parser.isSet(QStringLiteral("collections"))) {
        bool ok = false;
        const QString text = parser.value(QStringLiteral("collections"));
        // Text that is not a number, or is out of int range, leaves ok false; "-3" parses but
        // fails the range check; both cases raise the same usage error.
        const int value = text.toInt(&ok);
        if (!ok || value < 0 || value > kMaxCollections) {
            throw CliUsageError(QStringLiteral("--collections wants a whole number from 0 to %1, "
                                               "not \"%2\"")
                                    .arg(kMaxCollections)
                                    .arg(text));
        }
        options.collections = value;
    }
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        const QString text = parser.value(QStringLiteral("seed"));
        options.seed = text.toULongLong(&ok);
        if (!ok) {
            throw CliUsageError(
                QStringLiteral("--seed wants a whole number, not \"%1\"").arg(text));
        }
    }
    const QLocale locale(QLocale::English);
    QElapsedTimer timer;
    timer.start();
    const NotebookSummary summary = Create(context, options, parser.isSet(QStringLiteral("force")));
    context.Err() << "Done in " << locale.toString(timer.elapsed() / 1000.0, 'f', 1) << " s."
                  << Qt::endl;
    context.Out() << summary.ToText() << Qt::endl;
    return 0;
}

NotebookSummary InitCommand::Create(CliContext& context, const DemoNotebookOptions& options,
                                    bool force) {
    ConnectionSettings settings = context.Settings();
    // The context's notebook is closed before it is replaced, so the context keeps no handle on
    // the notebook being rebuilt.
    context.CloseNotebook();
    const QString source = QStringLiteral("qvsearch init");
    if (settings.backend == Backend::kPostgres) {
        std::shared_ptr<Database> db = Database::Open(settings);
        // The schema is ensured before and outside the write transaction; HoldsNotebook, Clear and
        // the fill then run inside it.
        db->EnsureSchema();
        // Replacing a notebook is one change: the old one stays whole until the new one is.
        WriteTransaction transaction(*db);
        if (Notebook::HoldsNotebook(*db)) {
            if (!force) {
                throw Error(Error::kObjectError, source,
                            QStringLiteral("%1 holds a notebook already: use --force to replace "
                                           "it (its data is lost)")
                                .arg(context.NotebookName()));
            }
            DemoNotebookGenerator::Clear(*db);
        }
        NotebookSummary summary = Fill(*db, context, options);
        // The connecting role's notebook user, the administrator role and the demo data are
        // committed together with the same transaction.
        AddConnectingRole(context, *db);
        const bool administrators = NotebookUser::EnsureAdministratorRole(*db);
        transaction.Commit();
        // A missing administrator role does not fail init: the notebook is already committed, and
        // only a warning is printed.
        if (!administrators) {
            context.Err() << "The administrator role " << NotebookUser::kAdministratorRole
                          << " does not exist and this role may not create it: only superusers "
                             "may act as another notebook user (--user)."
                          << Qt::endl;
        }
        return summary;
    }

    const QString path = settings.sqlitePath;
    const QFileInfo file(path);
    // Without --force an existing path is refused before anything is written; with --force, a
    // directory at the path is still refused by the next check.
    if (file.exists() && !force) {
        throw Error(Error::kObjectError, source,
                    QStringLiteral("the notebook \"%1\" exists already: use --force to replace "
                                   "it (its data is lost)")
                        .arg(path));
    }
    if (file.exists() && !file.isFile()) {
        throw Error(Error::kObjectError, source, QStringLiteral("\"%1\" is not a file").arg(path));
    }
    // Leftovers of an earlier interrupted run are removed first, so the schema is created in a
    // fresh side file.
    const QString partial = path + QStringLiteral(".partial");
    RemoveSqliteFiles(partial);
    settings.sqlitePath = partial;
    NotebookSummary summary;
    try {
        std::shared_ptr<Database> db = Database::Open(settings);
        db->EnsureSchema();
        summary = Fill(*db, context, options);
    } catch (...) {
        RemoveSqliteFiles(partial);
        throw;
    }
    // The old notebook and its side files are removed only once the new one is complete, since
    // QFile::rename fails when the target name exists.
    RemoveSqliteFiles(path);
    if (!QFile::rename(partial, path)) {
        throw Error(
            Error::kObjectError, source,
            QStringLiteral("the new notebook \"%1\" cannot be moved to \"%2\"").arg(partial, path));
    }
    return summary;
}

void InitCommand::AddConnectingRole(CliContext& context, Database& db) {
    const QString login = NotebookUser::AddConnectingRole(db);
    if (login.isEmpty()) return;
    context.Err() << "Added the notebook user \"" << login
                  << "\" for the database role that connected (it has no grants yet)." << Qt::endl;
}

}  // namespace qvsearch::host
