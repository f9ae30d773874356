#pragma once

#include <QString>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "host/db/ConnectionSettings.h"
#include "host/model/SearchFormBuilder.h"

namespace qvsearch {
class Error;
}

namespace qvsearch::host {

class Database;
class FileLog;
class HostUi;
class Notebook;

// Options every subcommand takes.
struct CliGlobalOptions {
    static QString DefaultDatabase() { return QStringLiteral("notebook.db"); }
    static QString DefaultLog() { return QStringLiteral("qvsearch.log"); }
    static QString DefaultSession() { return SearchFormBuilder::DefaultSessionName(); }

    QString database = DefaultDatabase();  // a SQLite file or a PostgreSQL URI / conninfo
    QString logPath = DefaultLog();        // "" for no log file
    QString user;                          // login to act as; "" for the default user
    QString session = DefaultSession();    // the user's named session; it keeps the hits
    bool verbose = false;                  // trace every SQL statement on standard error
};

// What a running subcommand works with: the console streams, the global options, the notebook
// and the log. Standard output carries results only; messages and errors go to standard error.
class CliContext {
public:
    // out and err are borrowed and must outlive the context.
    CliContext(FILE* out, FILE* err, CliGlobalOptions options);
    ~CliContext();
    CliContext(const CliContext&) = delete;
    CliContext& operator=(const CliContext&) = delete;

    QTextStream& Out() { return mOut; }
    QTextStream& Err() { return mErr; }
    FILE* OutFile() const { return mOutFile; }
    bool OutIsTerminal() const;

    const CliGlobalOptions& Options() const { return mOptions; }
    // The notebook's location; raises Error for an unusable --db text.
    ConnectionSettings Settings() const;
    // "notebook.db" or "PostgreSQL host=... dbname=..." (no password), for messages.
    QString NotebookName() const;

    // Whether the notebook exists and holds a schema with collections. A server that cannot be
    // reached raises Error; a missing SQLite file is simply absent.
    bool NotebookExists();
    // The program's one connection to the notebook, opened on first use (a SQLite file must
    // exist); the notebook OpenNotebook opens works on it. Raises Error when it cannot be opened.
    Database& Connection() { return *Connect(); }

    // The open notebook, for the user of --user in the session of --session (resumed, so the
    // hits of the previous command are there). Raises Error when it does not exist ("qvsearch
    // init" makes one), cannot be opened, has no schema, or has no such user or none the
    // connecting role may act as (NotebookUser).
    host::Notebook& OpenNotebook();
    // The user interface the notebook is opened with (before OpenNotebook); the console's when
    // none is given.
    void SetUi(std::shared_ptr<HostUi> ui) { mUi = std::move(ui); }
    Database& Db();
    // Closes the notebook and its connection (before its file is replaced); its named session
    // stays open.
    void CloseNotebook();

    // The log, opened on first use (appending).
    std::shared_ptr<FileLog> Log();
    void LogLine(const QString& line);

    // "Sorry, " + the description on standard error, the details in the log. Never throws.
    void ReportError(const Error& error);

private:
    std::shared_ptr<Database> Connect();

    FILE* const mOutFile;
    QTextStream mOut;
    QTextStream mErr;
    const CliGlobalOptions mOptions;
    std::shared_ptr<Database> mDatabase;
    std::unique_ptr<host::Notebook> mNotebook;
    std::shared_ptr<FileLog> mLog;
    std::shared_ptr<HostUi> mUi;
};

}  // namespace qvsearch::host
