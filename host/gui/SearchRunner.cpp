#include "host/gui/SearchRunner.h"

#include "host/model/Framework.h"
#include "host/model/HitListSearchScope.h"
#include "host/model/HostSearch.h"
#include "host/model/ObjectCache.h"
#include "host/model/SessionJoinType.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {

SearchRunner::SearchRunner(Framework& framework, QObject* parent)
    : QObject(parent), mFramework(framework), mWorker(std::make_unique<QObject>()) {
    mThread.setObjectName(QStringLiteral("qvsearch search"));
    mWorker->moveToThread(&mThread);
    mThread.start();
}

SearchRunner::~SearchRunner() {
    Cancel();
    // Queued behind a running search: the connection closes on its own thread once it ends.
    QMetaObject::invokeMethod(
        mWorker.get(), [this] { CloseConnection(); }, Qt::BlockingQueuedConnection);
    mThread.quit();
    mThread.wait();
}

bool SearchRunner::Start(int32_t searchKey, std::optional<int32_t> joinType, Done done) {
    if (mRunning) return false;
    mRunning = true;
    mCancel.store(false);
    QMetaObject::invokeMethod(
        mWorker.get(),
        [this, searchKey, joinType, done = std::move(done)] {
            const Result result = Run(searchKey, joinType);
            // Dropped when the runner is gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, result, done] {
                    mRunning = false;
                    if (done) done(result);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return true;
}

void SearchRunner::Cancel() {
    if (!mRunning) return;
    mCancel.store(true);
    const std::lock_guard<std::mutex> guard(mMutex);
    if (mDatabase) mDatabase->Interrupt();
}

void SearchRunner::SetStatementObserver(Database::StatementObserver observer) {
    mObserver = std::move(observer);
}

void SearchRunner::OpenConnection() {
    if (mDatabase) return;
    std::shared_ptr<Database> database = Database::Open(mFramework.HostDatabase().Settings());
    const std::lock_guard<std::mutex> guard(mMutex);
    mDatabase = std::move(database);
}

void SearchRunner::CloseConnection() {
    std::shared_ptr<Database> database;
    {
        const std::lock_guard<std::mutex> guard(mMutex);
        database.swap(mDatabase);
    }
}

SearchRunner::Result SearchRunner::Run(int32_t searchKey, std::optional<int32_t> joinType) {
    std::shared_ptr<Framework> framework;
    Result result;
    try {
        OpenConnection();
        mDatabase->ClearInterrupt();
        // A cancel that came before the mark was cleared.
        if (mCancel.load()) return {Outcome::kCancelled, std::nullopt};
        mDatabase->SetStatementObserver(mObserver);
        // Objects of its own, read now: the criteria as the window saved them.
        framework = mFramework.CreateOnConnection(mDatabase);
        const std::shared_ptr<HostSearch> search = framework->Objects().Search(searchKey);
        if (joinType) SessionJoinType::Apply(*search, *joinType);
        const HitListSearchScope named(*mDatabase, *search);
        search->Engine()->Search(nullptr);
    } catch (const Error& error) {
        result = {Outcome::kFailed, error};
    }
    if (framework) framework->Terminate();
    if (mDatabase) {
        if (mDatabase->InTransaction()) {
            try {
                mDatabase->RollbackTrans();
            } catch (const Error&) {
                // The search's own error is the one to report.
            }
        }
        mDatabase->SetStatementObserver({});
        if (result.outcome == Outcome::kFailed && (mCancel.load() || mDatabase->Interrupted())) {
            result = {Outcome::kCancelled, std::nullopt};
        }
    }
    // An interrupted statement can leave work of the connection's own behind it (on SQLite a
    // private copy of the hit list, which hides the notebook's table from the connection):
    // the next search starts on a new connection.
    if (result.outcome == Outcome::kCancelled) CloseConnection();
    return result;
}

}  // namespace qvsearch::host
