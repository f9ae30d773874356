/*
 * Opens on demand, and keeps for the rest of the run, the connection, notebook and log a
 * subcommand works with, all taken from the global options. Connect opens the one Database.
 * OpenNotebook checks a SQLite file and the schema before opening the notebook on that same
 * connection, and Db goes through OpenNotebook. CloseNotebook drops the notebook before the
 * connection, and the destructor does the same before flushing both streams. ReportError puts the
 * short message on standard error and the details in the log.
 */
#include "host/cli/CliContext.h"

#include <unistd.h>

#include <QFileInfo>

#include "host/db/Database.h"
#include "host/model/FileLog.h"
#include "host/model/Notebook.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

// mOut and mErr wrap the borrowed FILE pointers; mOutFile keeps the raw output pointer for OutFile
// and the terminal check.
CliContext::CliContext(FILE* out, FILE* err, CliGlobalOptions options)
    : mOutFile(out), mOut(out), mErr(err), mOptions(std::move(options)) {}

CliContext::~CliContext() {
    CloseNotebook();
    mOut.flush();
    mErr.flush();
}

bool CliContext::OutIsTerminal() const { return isatty(fileno(mOutFile)) == 1; }

ConnectionSettings CliContext::Settings() const {
    return ConnectionSettings::FromUrl(mOptions.database);
}

QString CliContext::NotebookName() const {
    const ConnectionSettings settings = Settings();
    // For SQLite the name is the file path; any other backend gives Describe's text.
    return settings.backend == Backend::kSqlite ? settings.sqlitePath : settings.Describe();
}

bool CliContext::NotebookExists() {
    const ConnectionSettings settings = Settings();
    // A missing SQLite file answers false here without connecting, because Connect requires the
    // file and would raise instead.
    if (settings.backend == Backend::kSqlite && !QFileInfo::exists(settings.sqlitePath)) {
        return false;
    }
    return Notebook::HoldsNotebook(Connection());
}

std::shared_ptr<Database> CliContext::Connect() {
    // Opened once; every later call, including the one in OpenNotebook, returns the same shared
    // connection until CloseNotebook resets it.
    if (!mDatabase) {
        ConnectionSettings settings = Settings();
        // Opening a SQLite file that is not there would create an empty one.
        if (settings.backend == Backend::kSqlite) settings.mustExist = true;
        mDatabase = Database::Open(settings);
    }
    return mDatabase;
}

host::Notebook& CliContext::OpenNotebook() {
    // Once opened, the cached notebook is returned as is, so a SetUi after this point has no
    // effect until CloseNotebook.
    if (mNotebook) return *mNotebook;
    const ConnectionSettings settings = Settings();
    const QString source = QStringLiteral("qvsearch");
    // These checks run before Connect so that a missing path or a directory gets a message naming
    // the path.
    if (settings.backend == Backend::kSqlite) {
        const QFileInfo file(settings.sqlitePath);
        if (!file.exists()) {
            throw Error(Error::kObjectError, source,
                        QStringLiteral("there is no notebook \"%1\": create one with "
                                       "\"qvsearch init\" or \"qvsearch demo\"")
                            .arg(settings.sqlitePath));
        }
        if (!file.isFile()) {
            throw Error(Error::kObjectError, source,
                        QStringLiteral("\"%1\" is not a notebook file").arg(settings.sqlitePath));
        }
    }
    // The schema is checked on the connection the notebook then works on: opening the
    // notebook would create it.
    const std::shared_ptr<Database> database = Connect();
    if (database->SchemaVersion() == 0) {
        throw Error(Error::kObjectError, source,
                    QStringLiteral("%1 holds no notebook: create one with \"qvsearch init\"")
                        .arg(NotebookName()));
    }
    host::Notebook::Options options;
    options.login = mOptions.user;
    options.sessionName = mOptions.session;
    options.logPath = mOptions.logPath;
    options.ui = mUi;
    mNotebook = host::Notebook::Open(database, options);
    return *mNotebook;
}

Database& CliContext::Db() { return OpenNotebook().HostDatabase(); }

void CliContext::CloseNotebook() {
    // The notebook is released before the connection it was opened on.
    mNotebook.reset();
    mDatabase.reset();
}

std::shared_ptr<FileLog> CliContext::Log() {
    if (!mLog) mLog = std::make_shared<FileLog>(mOptions.logPath, nullptr);
    return mLog;
}

void CliContext::LogLine(const QString& line) { Log()->Write(line); }

void CliContext::ReportError(const Error& error) {
    QString description = error.Description();
    // "disk full" becomes "Sorry, disk full."; a description already ending in a period gets no
    // second one.
    if (!description.endsWith(QLatin1Char('.'))) description += QLatin1Char('.');
    const QString message = QStringLiteral("Sorry, ") + description;
    // Flushing results first keeps them ahead of the error line when both streams reach the same
    // terminal.
    mOut.flush();
    mErr << message << Qt::endl;
    // Opening or writing the log may raise Error; catching it here is what keeps ReportError from
    // throwing, and the failure is noted on standard error.
    try {
        const std::shared_ptr<FileLog> log = Log();
        log->Write(QString());
        log->Write(QStringLiteral("The Following Error Message Appeared:"));
        log->Write(QStringLiteral("Title: qvsearch"));
        log->Write(QStringLiteral("Message: ") + message);
        log->Write(QStringLiteral("Source: ") + error.Source());
        log->Write(QStringLiteral("Number: ") + QString::number(error.Number()));
    } catch (const Error& logError) {
        mErr << "(The details could not be logged: " << logError.Description() << ")" << Qt::endl;
    }
}

}  // namespace qvsearch::host
