#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "bench/BenchSearches.h"

namespace qvsearch::host {
class Database;
}

namespace qvsearch::bench {

// The statements a developer would write by hand for the hits of one benchmark search, on the
// same schema and indexes: they leave the session's hit list (eln_hit_lists) exactly as the
// engine's search does (the same collection and section keys), in one transaction. They are
// prepared once and run with the session and user keys bound; the criteria are literals, as in
// the engine's statements.
//
// The floor of a search is the fastest way found to write the same hits into the same hit list
// on the best physical design of the notebook: the hand-written statements, where a search can
// read the per-collection facts (qv_collection_facts) instead of grouping the versions, from
// those.
class HandSearch {
public:
    enum class Way { kHand, kFloor };

    // database is borrowed and must outlive this object.
    HandSearch(host::Database& database, SearchKind kind, int32_t sessionKey, int32_t userKey,
               Way way = Way::kHand);
    // The first search of the refine benchmark: collections created after
    // RefineFirstCreationAfterLocal.
    static HandSearch RefineStart(host::Database& database, int32_t sessionKey);

    // Writes the hit list. Raises Error on a database failure.
    void Run();

    // The statements in backend SQL, with the placeholders :s (session) and :u (user).
    const QStringList& Statements() const { return mStatements; }

private:
    HandSearch(host::Database& database, QStringList statements, int32_t sessionKey,
               int32_t userKey);

    host::Database& mDatabase;
    QStringList mStatements;
    std::vector<QSqlQuery> mQueries;
};

}  // namespace qvsearch::bench
