/*
 * Runs one sort of the session's hits on a connection thread of its own and later reads pages of
 * that sorted order there. Start hands Run to the ConnectionThread as a job. Run builds a
 * framework over that thread's connection, sorts, and sets mSorted. ReadSorted then calls onto the
 * same thread and rethrows any Error on the caller's thread. The destructor cancels the job,
 * terminates the sort framework on its own thread, and only then drops the connection.
 */
#include "host/gui/HitSorter.h"

#include "host/model/Framework.h"

namespace qvsearch::host {

HitSorter::HitSorter(std::shared_ptr<Framework> framework, QObject* parent)
    : QObject(parent),
      mFramework(std::move(framework)),
      mConnection(std::make_unique<ConnectionThread>(mFramework->HostDatabase().Settings(),
                                                     QStringLiteral("qvsearch sort"))) {}

HitSorter::~HitSorter() {
    Cancel();
    // The sort framework is terminated and released inside Call, on the thread that created it,
    // before the connection is closed.
    mConnection->Call([this] {
        if (mSortFramework) mSortFramework->Terminate();
        mSortFramework.reset();
    });
    mConnection.reset();
}

void HitSorter::Start(HitList::SortColumn column, Database::StatementObserver observer, Done done) {
    mConnection->StartJob<Result>(
        this, [this, column, observer = std::move(observer)] { return Run(column, observer); },
        std::move(done));
}

void HitSorter::Cancel() { mConnection->CancelJob(); }

HitSorter::Result HitSorter::Run(HitList::SortColumn column,
                                 const Database::StatementObserver& observer) {
    Result result;
    Database* database = nullptr;
    try {
        database = &mConnection->Connection();
        // A cancel that came before the connection was open.
        if (mConnection->JobCancelled()) return {Outcome::kCancelled, 0, std::nullopt};
        database->SetStatementObserver(observer);
        mSortFramework = mFramework->CreateOnConnection(database->shared_from_this());
        result.rows = HitList(*mSortFramework).Sort(column);
        mSorted = true;
    } catch (const Error& error) {
        result = {Outcome::kFailed, 0, error};
        // An Error raised once Cancel was asked for is reported as kCancelled, without the error.
        if (mConnection->JobCancelled()) result = {Outcome::kCancelled, 0, std::nullopt};
    }
    // The observer is cleared on both success and failure once the connection was reached, so
    // later statements on this connection, such as ReadSorted's, are not reported to it.
    if (database) database->SetStatementObserver({});
    return result;
}

std::vector<HitList::Row> HitSorter::ReadSorted(int64_t first, int64_t limit) {
    std::vector<HitList::Row> rows;
    std::optional<Error> failure;
    // Runs on the sorter's thread, where the TEMP table lives. Errors are caught there and carried
    // out in failure, so they are raised on the caller's thread instead.
    mConnection->Call([&] {
        try {
            // mSorted is set only by a Run whose Sort returned.
            if (!mSorted) {
                throw Error(Error::kObjectError, QStringLiteral("HitSorter::ReadSorted"),
                            QStringLiteral("the hits are not sorted yet"));
            }
            rows = HitList(*mSortFramework).ReadSorted(first, limit);
        } catch (const Error& error) {
            failure = error;
        }
    });
    if (failure) throw *failure;
    return rows;
}

}  // namespace qvsearch::host
