#include "host/gui/SearchRunner.h"

#include "host/model/Framework.h"
#include "host/model/HitListSearchScope.h"
#include "host/model/HostSession.h"
#include "host/model/HostSearch.h"
#include "host/model/ObjectCache.h"
#include "host/model/SessionJoinType.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {

SearchRunner::SearchRunner(Framework& framework, QObject* parent)
    : QObject(parent),
      mFramework(framework),
      mConnection(std::make_unique<ConnectionThread>(framework.HostDatabase().Settings(),
                                                     QStringLiteral("qvsearch search"))) {}

SearchRunner::~SearchRunner() {
    Cancel();
    // Waits for a running search to end.
    mConnection.reset();
}

bool SearchRunner::Start(int32_t searchKey, std::optional<int32_t> joinType, Done done) {
    return mConnection->StartJob<Result>(
        this, [this, searchKey, joinType] { return Run(searchKey, joinType); }, std::move(done));
}

void SearchRunner::Cancel() { mConnection->CancelJob(); }

void SearchRunner::SetStatementObserver(Database::StatementObserver observer) {
    mObserver = std::move(observer);
}

SearchRunner::Result SearchRunner::Run(int32_t searchKey, std::optional<int32_t> joinType) {
    std::shared_ptr<Framework> framework;
    Result result;
    Database* database = nullptr;
    try {
        database = &mConnection->Connection();
        database->ClearInterrupt();
        // A cancel that came before the mark was cleared.
        if (mConnection->JobCancelled()) return {Outcome::kCancelled, std::nullopt, std::nullopt};
        database->SetStatementObserver(mObserver);
        // Objects of its own, read now: the criteria as the window saved them.
        framework = mFramework.CreateOnConnection(database->shared_from_this());
        const std::shared_ptr<HostSearch> search = framework->Objects().Search(searchKey);
        if (joinType) SessionJoinType::Apply(*search, *joinType);
        const HitListSearchScope named(*database, *search);
        search->Engine()->Search(nullptr);
        result.written = database->TakeWrittenHits(framework->HostSessionObject().Key());
    } catch (const Error& error) {
        result = {Outcome::kFailed, error, std::nullopt};
    }
    if (framework) framework->Terminate();
    if (database) {
        if (database->InTransaction()) {
            try {
                database->RollbackTrans();
            } catch (const Error&) {
                // The search's own error is the one to report.
            }
        }
        database->SetStatementObserver({});
        if (result.outcome == Outcome::kFailed &&
            (mConnection->JobCancelled() || database->Interrupted())) {
            result = {Outcome::kCancelled, std::nullopt, std::nullopt};
        }
    }
    // An interrupted statement can leave work of the connection's own behind it (on SQLite a
    // private copy of the hit list, which hides the notebook's table from the connection):
    // the next search starts on a new connection.
    if (result.outcome == Outcome::kCancelled) mConnection->CloseConnection();
    return result;
}

}  // namespace qvsearch::host
