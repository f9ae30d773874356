/*
 * Opens a notebook by narrowing a URL to settings, then to a database, then to a full set-up. That
 * set-up ensures the schema, loads the library, opens the log, resolves the user, starts or
 * resumes the session, and builds the Framework, which shares each of these objects. The other
 * methods read searches and fields through the database and the framework's objects, and save
 * results in one transaction. Close ends an unnamed session or releases a named one's locks, and
 * then drops the parts in a fixed order. EndSession ends the session even when it is named, and
 * mClosed makes every later call a no-op.
 */
#include "host/model/Notebook.h"

#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/ComponentLibrary.h"
#include "host/model/FileLog.h"
#include "host/model/Framework.h"
#include "host/model/HostCollectionCreator.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSectionType.h"
#include "host/model/HostSession.h"
#include "host/model/NotebookUser.h"
#include "host/model/ObjectCache.h"
#include "host/model/SavedResults.h"
#include "host/model/SearchFormEditor.h"
#include "host/model/SectionLocks.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {

namespace {
// This is the prefix for the procedure names in errors raised here.
const QString kSource = QStringLiteral("Notebook");
}  // namespace

std::unique_ptr<Notebook> Notebook::Open(const QString& url, const Options& options) {
    return Open(ConnectionSettings::FromUrl(url), options);
}

std::unique_ptr<Notebook> Notebook::Open(const ConnectionSettings& settings,
                                         const Options& options) {
    return Open(Database::Open(settings), options);
}

std::unique_ptr<Notebook> Notebook::Open(std::shared_ptr<Database> database,
                                         const Options& options) {
    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<Notebook> notebook(new Notebook());
    notebook->mDatabase = std::move(database);
    // The schema comes first, because user resolution and the session insert read and write its
    // tables.
    notebook->mDatabase->EnsureSchema();
    notebook->mLibrary = ComponentLibrary::Load(options.libraryPath);
    // The log echoes to standard error only when logToConsole is set; otherwise it gets nullptr.
    notebook->mLog =
        std::make_shared<FileLog>(options.logPath, options.logToConsole ? stderr : nullptr);
    notebook->mUser = NotebookUser::Resolve(*notebook->mDatabase, options.login);
    const int32_t userKey = notebook->mUser.key;
    // The user is resolved first because session rows are keyed by the user. An empty sessionName
    // starts an unnamed session; any other name goes through Resume.
    notebook->mSession =
        options.sessionName.isEmpty()
            ? HostSession::Start(*notebook->mDatabase, userKey, QString())
            : HostSession::Resume(*notebook->mDatabase, userKey, options.sessionName);

    // Parts receives copies of the shared pointers, so the framework co-owns the database,
    // library, session and log.
    Framework::Parts parts;
    parts.database = notebook->mDatabase;
    parts.library = notebook->mLibrary;
    parts.session = notebook->mSession;
    parts.log = notebook->mLog;
    parts.ui = options.ui;
    parts.accessMode = options.accessMode;
    parts.ownerCollectionTypeName = options.ownerCollectionTypeName;
    notebook->mFramework = Framework::Create(std::move(parts));
    return notebook;
}

// Close is noexcept and guarded by mClosed, so destroying the notebook after Close or EndSession
// does nothing more.
Notebook::~Notebook() { Close(); }

Database& Notebook::HostDatabase() const { return *mDatabase; }

std::vector<Notebook::SearchSummary> Notebook::Searches() {
    std::vector<SearchSummary> searches;
    const std::shared_ptr<IQVRecordset> rows = mDatabase->OpenRecordset(
        QStringLiteral("SELECT primary_key, title, engine_class FROM eln_searches"
                       " ORDER BY primary_key"),
        0, 1, 1);
    // Rows are read until AtEnd, and the recordset is closed before the list is returned.
    for (; !rows->AtEnd(); rows->MoveNext()) {
        searches.push_back({rows->Field(QStringLiteral("primary_key")).toInt(),
                            rows->Field(QStringLiteral("title")).toString(),
                            rows->Field(QStringLiteral("engine_class")).toString()});
    }
    rows->Close();
    return searches;
}

std::shared_ptr<HostSearch> Notebook::SearchByKey(int32_t key) {
    return mFramework->Objects().Search(key);
}

std::optional<int32_t> Notebook::SearchKeyByTitle(const QString& title) {
    // MIN picks the lowest key when titles repeat; with no match it yields NULL, which becomes
    // nullopt.
    const QVariant key = mDatabase->ParameterQueryValue(
        QStringLiteral("SELECT MIN(primary_key) FROM eln_searches WHERE title = :title"),
        {{QStringLiteral(":title"), title}});
    if (key.isNull()) return std::nullopt;
    return key.toInt();
}

std::shared_ptr<HostSearch> Notebook::SearchByTitle(const QString& title) {
    const std::optional<int32_t> key = SearchKeyByTitle(title);
    if (!key) {
        throw Error(
            Error::kObjectError, kSource + QStringLiteral("::SearchByTitle"),
            QStringLiteral("there is no search with the title \"") + title + QLatin1Char('"'));
    }
    return SearchByKey(*key);
}

std::vector<std::shared_ptr<HostFieldDef>> Notebook::FieldsOfClass(const QString& className) {
    const SqlResult rows = mDatabase->Run(
        QStringLiteral("SELECT primary_key, section_type_key FROM eln_fields"
                       " WHERE class_name = :class ORDER BY primary_key"),
        {{QStringLiteral(":class"), className}}, kSource + QStringLiteral("::FieldsOfClass"));
    std::vector<std::shared_ptr<HostFieldDef>> fields;
    for (const SqlResult::Row& row : rows.Rows()) {
        // Each field is reached through its section type, which is loaded first, and then
        // FieldByKey; the order follows the field keys.
        fields.push_back(
            mFramework->Objects().SectionType(row.at(1).toInt())->FieldByKey(row.at(0).toInt()));
    }
    return fields;
}

bool Notebook::HoldsNotebook(Database& database) {
    // A schema version of 0 means there are no tables, so the collection count is never queried on
    // such a database.
    if (database.SchemaVersion() == 0) return false;
    return database.QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_collections"))
               .toLongLong() > 0;
}

SearchFormEditor Notebook::Editor() { return SearchFormEditor(*mFramework); }

int32_t Notebook::SaveResults(HostSearch& search) {
    // The new collection and the copy of the hits are one change: a failure leaves neither.
    const auto creator = std::make_shared<HostCollectionCreator>(mFramework);
    WriteTransaction transaction(*mDatabase);
    search.Engine()->SaveResults(nullptr, creator);
    // The saved hits are completed under the key the creator has just made, inside the same
    // transaction as the new collection.
    SavedResults(*mFramework).CompleteSave(creator->LastCreatedKey());
    transaction.Commit();
    return creator->LastCreatedKey();
}

void Notebook::EndSession() {
    // Close has already reset the framework and the session, so dereferencing them after it would
    // fail.
    if (mClosed) return;
    // Component objects are terminated before End releases the locks and clears the hit list.
    // Close then runs again; for an unnamed session End finds nothing left to change.
    mFramework->Terminate();
    mSession->End(*mDatabase);
    Close();
}

void Notebook::Close() noexcept {
    if (mClosed) return;
    // The flag is set first, so a repeat call from the destructor returns at once.
    mClosed = true;
    if (mFramework) mFramework->Terminate();
    try {
        if (mSession && mDatabase) {
            // An open transaction is rolled back so that End or ReleaseAll runs on its own,
            // without committing unfinished work along with it.
            if (mDatabase->InTransaction()) mDatabase->RollbackTrans();
            // An unnamed session ends here. A named one stays open for the next run and gives up
            // only its section locks.
            if (mSession->Name().isEmpty()) {
                mSession->End(*mDatabase);
            } else {
                SectionLocks(*mDatabase, mSession->Key()).ReleaseAll();
            }
        }
    } catch (const Error& error) {
        // Only Error is caught, and it is logged when a log exists, so Close itself raises
        // nothing.
        if (mLog) mLog->Write(QStringLiteral("closing the notebook: ") + error.ToString());
    }
    // Component objects are gone now; the library goes last.
    mFramework.reset();
    mSession.reset();
    mLibrary.reset();
    mDatabase.reset();
}

}  // namespace qvsearch::host
