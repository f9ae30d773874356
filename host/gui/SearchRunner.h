#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "host/db/Database.h"
#include "host/gui/ConnectionThread.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

class Framework;

// Runs a window's searches on a thread of its own, so that the window repaints, resizes and can
// cancel while the database works. The thread has its own connection to the window's notebook
// (ConnectionThread) and, for every search, a framework
// of its own over it in the window's session and for its user: the search reads the criteria
// the window saved and writes the session's hit list, which the window then reads on its own
// connection. The search writes the hit list in one transaction, so a cancelled or failed search
// leaves the previous hits as they were.
//
// One search at a time. The runner belongs to the thread that made it (the window's); done is
// called there.
class SearchRunner : public QObject {
public:
    enum class Outcome { kFound, kCancelled, kFailed };
    struct Result {
        Outcome outcome = Outcome::kFound;
        std::optional<Error> error;  // set when it failed
        // The size of the hit list the search wrote, when its write told it
        // (Database::TakeWrittenHits): for the window's connection to list it without counting.
        std::optional<Database::WrittenHits> written;
    };
    using Done = std::function<void(const Result&)>;

    // framework: the window's, borrowed; it must outlive the runner.
    explicit SearchRunner(Framework& framework, QObject* parent = nullptr);
    // Cancels a running search and waits for it to end; closes the runner's connection.
    ~SearchRunner() override;
    SearchRunner(const SearchRunner&) = delete;
    SearchRunner& operator=(const SearchRunner&) = delete;

    // Starts the stored search of searchKey with the join type the window's form shows
    // (SessionJoinType; nothing: the form's own); done is called once it has ended, unless the
    // runner is destroyed first. False (and done is not called) while another search runs.
    bool Start(int32_t searchKey, std::optional<int32_t> joinType, Done done);
    // Stops the running search: the statement the database runs now is interrupted and the
    // search's transaction rolled back. A search that has committed its hits already ends as
    // found. Does nothing when no search runs.
    void Cancel();
    bool Running() const { return mConnection->JobRunning(); }
    // Told of every statement of the searches, on the runner's thread, before it runs (for
    // showing the SQL of a search). Set it while no search runs.
    void SetStatementObserver(Database::StatementObserver observer);

private:
    // On the runner's thread.
    Result Run(int32_t searchKey, std::optional<int32_t> joinType);

    Framework& mFramework;
    Database::StatementObserver mObserver;
    // Declared last, so destroyed first: the search it runs ends while the rest still exists.
    std::unique_ptr<ConnectionThread> mConnection;
};

}  // namespace qvsearch::host
