#pragma once

#include <cstdint>
#include <optional>

#include "host/db/Database.h"
#include "host/model/HitListSearch.h"

namespace qvsearch::host {

class HostSearch;

// One run of a search, as the notebook records it: while the scope lives, every hit list its
// database writes is recorded as found by the search (HitListSearch), in the transaction that
// puts the hits in place, so the record and the hits change together. The note it replaced
// (Framework's: a hit list written by no named search has no record) is back when the scope
// ends, however it ends.
class HitListSearchScope {
public:
    // database and search are borrowed and must outlive the scope. version: the version whose
    // criteria the search runs with (a past version loaded into its cells); without one, the
    // criteria stored now, whose version is read here, before the search reads them.
    HitListSearchScope(Database& database, const HostSearch& search,
                       std::optional<int32_t> version = std::nullopt);
    ~HitListSearchScope();
    HitListSearchScope(const HitListSearchScope&) = delete;
    HitListSearchScope& operator=(const HitListSearchScope&) = delete;

private:
    Database& mDatabase;
    Database::HitListNote mReplaced;
};

}  // namespace qvsearch::host
