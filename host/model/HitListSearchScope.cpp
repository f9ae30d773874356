/*
 * Installs, for the scope's lifetime, a database note that records the search with every hit list
 * written, and restores the replaced note when the scope ends.
 */
#include "host/model/HitListSearchScope.h"

#include <QDateTime>

namespace qvsearch::host {

HitListSearchScope::HitListSearchScope(Database& database, const HostSearch& search,
                                       std::optional<int32_t> version)
    : mDatabase(database) {
    // The record, including its version lookup, is built once, before the search runs. Each write
    // copies it and stamps the current UTC time.
    const HitListSearch::Record record = HitListSearch(database).Running(search, version);
    mReplaced = database.SetHitListNote([&database, record](int32_t sessionKey) {
        HitListSearch::Record written = record;
        written.searchedUtc = QDateTime::currentDateTimeUtc();
        HitListSearch(database).SetOfSession(sessionKey, written);
    });
}

HitListSearchScope::~HitListSearchScope() { mDatabase.SetHitListNote(std::move(mReplaced)); }

}  // namespace qvsearch::host
