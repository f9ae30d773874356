#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/db/Database.h"
#include "host/model/NotebookUser.h"
#include "host/model/SearchFormEditor.h"
#include "qvsearch/IQVFramework.h"

namespace qvsearch::host {

class ComponentLibrary;
class Database;
class FileLog;
class Framework;
class HostFieldDef;
class HostSearch;
class HostSession;
class HostUi;

// A notebook opened for one user: its database (schema ensured), the component library, the
// user's session and the framework built from them. The command line and the tests start here.
class Notebook {
public:
    struct Options {
        // A login of eln_users, or "" for the default user; who may act as whom is
        // NotebookUser's rule.
        QString login;
        // "" starts a session that ends when the notebook closes; a name resumes the user's
        // open session of that name (or starts it), which stays open for the next run.
        QString sessionName;
        QString libraryPath;  // "" for the library next to the executable
        int32_t accessMode = kAccessModeDirect;
        QString ownerCollectionTypeName = QStringLiteral("Person");
        QString logPath;             // "" for no log file
        bool logToConsole = false;   // echo log lines to standard error
        std::shared_ptr<HostUi> ui;  // nullptr for the console
    };

    struct SearchSummary {
        int32_t key = 0;
        QString title;
        QString engineClass;
    };

    // Raises Error when the database cannot be opened, the library cannot be loaded or the
    // login is unknown or not allowed to the connecting role (NotebookUser::Resolve).
    static std::unique_ptr<Notebook> Open(const ConnectionSettings& settings,
                                          const Options& options);
    static std::unique_ptr<Notebook> Open(const QString& url, const Options& options);
    // The notebook on a connection that is open already (one a caller has looked into first);
    // the notebook shares it. Creates or upgrades the schema like the others.
    static std::unique_ptr<Notebook> Open(std::shared_ptr<Database> database,
                                          const Options& options);
    // Closes (see Close).
    ~Notebook();
    Notebook(const Notebook&) = delete;
    Notebook& operator=(const Notebook&) = delete;

    Framework& GetFramework() const { return *mFramework; }
    const std::shared_ptr<Framework>& SharedFramework() const { return mFramework; }
    Database& HostDatabase() const;
    ComponentLibrary& Library() const { return *mLibrary; }
    HostSession& Session() const { return *mSession; }
    // The notebook user the notebook was opened for.
    const NotebookUser& User() const { return mUser; }

    std::vector<SearchSummary> Searches();
    // The key of the search of a title (the lowest, should several share it); nothing when
    // there is none.
    std::optional<int32_t> SearchKeyByTitle(const QString& title);
    // Raise Error when there is no such search; a title names the search with the lowest key
    // of that title.
    std::shared_ptr<HostSearch> SearchByKey(int32_t key);
    std::shared_ptr<HostSearch> SearchByTitle(const QString& title);
    SearchFormEditor Editor();
    // The columns (field definitions) whose component field is of className
    // ("QVSearchEngine9.CTypeDomainField"), in key order.
    std::vector<std::shared_ptr<HostFieldDef>> FieldsOfClass(const QString& className);

    // Whether database holds a notebook: the schema and at least one collection.
    static bool HoldsNotebook(Database& database);
    // Saves the session's hits as a new collection through the engine of search (its type
    // chosen by the engine), in one transaction: the hits the user may still see now, named by
    // the search that found them (SavedResults), which need not be search. Returns the new
    // collection's key.
    int32_t SaveResults(HostSearch& search);

    // Ends the session even when it is named (its locks and hit list go), then closes.
    void EndSession();
    // Terminates every host and component object, releases the session's section locks and
    // ends an unnamed session. Errors on the way are logged, not raised. Calling it twice does
    // nothing more.
    void Close() noexcept;

private:
    Notebook() = default;

    std::shared_ptr<Database> mDatabase;
    std::shared_ptr<ComponentLibrary> mLibrary;
    NotebookUser mUser;
    std::shared_ptr<HostSession> mSession;
    std::shared_ptr<FileLog> mLog;
    std::shared_ptr<Framework> mFramework;
    bool mClosed = false;
};

}  // namespace qvsearch::host
