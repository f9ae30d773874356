/*
 * Opens one generated notebook under the benchmark login and builds, on first request, the engine
 * search, the hand-written statements and the floor statements for each search kind. Each is
 * cached in a per-kind map, so later calls return the same object. Hits and HitCount read the
 * session's rows of eln_hit_lists directly. The destructor releases every cached statement before
 * it ends the notebook's session.
 */
#include "bench/BenchNotebook.h"

#include <algorithm>

#include "bench/NotebookCache.h"
#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"

namespace qvsearch::bench {

// The login comes from NotebookCache::BenchLogin, so the notebook is opened as the same user whose
// name the command-line benchmark later passes to qvsearch.
BenchNotebook::BenchNotebook(const host::ConnectionSettings& settings) : mSettings(settings) {
    host::Notebook::Options options;
    options.login = NotebookCache::BenchLogin(settings);
    mNotebook = host::Notebook::Open(settings, options);
}

BenchNotebook::~BenchNotebook() {
    // Prepared statements go before the connection they were prepared on.
    mHands.clear();
    mFloors.clear();
    mRefineStart.reset();
    mSearches.clear();
    // The null check skips EndSession when Open left no notebook.
    if (mNotebook) mNotebook->EndSession();
}

host::Database& BenchNotebook::HostDatabase() const { return mNotebook->HostDatabase(); }

int32_t BenchNotebook::SessionKey() const { return mNotebook->Session().Key(); }

int32_t BenchNotebook::UserKey() const { return mNotebook->GetFramework().UserKey(); }

std::shared_ptr<host::HostSearch> BenchNotebook::Search(SearchKind kind) {
    // operator[] inserts an empty pointer on first access, so the null test decides whether to
    // prepare. If Prepare throws, the entry stays empty and the next call tries again.
    std::shared_ptr<host::HostSearch>& search = mSearches[kind];
    if (!search) search = BenchSearches::Prepare(*mNotebook, kind);
    return search;
}

HandSearch& BenchNotebook::Hand(SearchKind kind) {
    std::unique_ptr<HandSearch>& hand = mHands[kind];
    // The session and user keys are read once, when the statements are first built, and stay bound
    // to this notebook's session.
    if (!hand) hand = std::make_unique<HandSearch>(HostDatabase(), kind, SessionKey(), UserKey());
    return *hand;
}

HandSearch& BenchNotebook::Floor(SearchKind kind) {
    std::unique_ptr<HandSearch>& floor = mFloors[kind];
    if (!floor) {
        floor = std::make_unique<HandSearch>(HostDatabase(), kind, SessionKey(), UserKey(),
                                             HandSearch::Way::kFloor);
    }
    return *floor;
}

HandSearch& BenchNotebook::RefineStart() {
    if (!mRefineStart) {
        // Built once and reused, so each refine run starts from the same starting statements.
        mRefineStart =
            std::make_unique<HandSearch>(HandSearch::RefineStart(HostDatabase(), SessionKey()));
    }
    return *mRefineStart;
}

std::vector<BenchNotebook::Hit> BenchNotebook::Hits() const {
    const host::SqlResult result = HostDatabase().Run(
        QStringLiteral("SELECT collection_key, section_key FROM eln_hit_lists WHERE session_key = "
                       "%1")
            .arg(SessionKey()),
        {}, QStringLiteral("BenchNotebook.Hits"));
    std::vector<Hit> hits;
    hits.reserve(result.Rows().size());
    for (const host::SqlResult::Row& row : result.Rows()) {
        // A NULL section key becomes -1, the marker Hit uses for a collection-level hit.
        hits.emplace_back(row[0].toInt(), row[1].isNull() ? -1 : row[1].toInt());
    }
    // Pairs sort by collection key, then section key, so two hit lists compare equal whatever row
    // order the database returned.
    std::sort(hits.begin(), hits.end());
    return hits;
}

int64_t BenchNotebook::HitCount() const {
    // Counts the rows on the server without fetching them, for checks where only the number
    // matters.
    return HostDatabase()
        .QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists WHERE session_key = %1")
                        .arg(SessionKey()))
        .toLongLong();
}

}  // namespace qvsearch::bench
