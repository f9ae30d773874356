/*
 * Answers the oracle's questions about the row tables by scanning the maps, so every list comes
 * out in key order.
 */
#include "oracle/Notebook.h"

namespace qvsearch::oracle {

bool Notebook::IsTypeRow(const Collection& collection) const {
    return collection.key == collection.typeKey;
}

// An unknown key is not a type row.
bool Notebook::IsTypeRow(int32_t collectionKey) const {
    const auto it = collections.find(collectionKey);
    return it != collections.end() && IsTypeRow(it->second);
}

std::vector<int32_t> Notebook::RealCollectionKeys() const {
    std::vector<int32_t> keys;
    for (const auto& [key, collection] : collections) {
        if (!IsTypeRow(collection)) keys.push_back(key);
    }
    return keys;
}

std::vector<int32_t> Notebook::LiveSectionKeys(int32_t collectionKey) const {
    std::vector<int32_t> keys;
    for (const auto& [key, section] : sections) {
        if (section.collectionKey == collectionKey && !section.versionDeleted) keys.push_back(key);
    }
    return keys;
}

bool Notebook::CanSee(int32_t userKey, int32_t collectionKey) const {
    // Relies on users and groups having distinct keys, because a grant names either one by key
    // alone.
    if (grants.count({collectionKey, userKey}) > 0) return true;
    // Scans every membership, and a user in several groups is accepted at the first group that
    // holds a grant.
    for (const auto& [groupKey, memberKey] : groupMembers) {
        if (memberKey == userKey && grants.count({collectionKey, groupKey}) > 0) return true;
    }
    return false;
}

// The pointers point into the map and stay valid until their version is erased from it.
std::vector<const Notebook::Version*> Notebook::VersionsOf(int32_t collectionKey) const {
    std::vector<const Version*> result;
    for (const auto& [key, version] : versions) {
        if (version.collectionKey == collectionKey) result.push_back(&version);
    }
    return result;
}

std::vector<const Notebook::Collection*> Notebook::TypeRows() const {
    std::vector<const Collection*> result;
    for (const auto& [key, collection] : collections) {
        if (IsTypeRow(collection)) result.push_back(&collection);
    }
    return result;
}

}  // namespace qvsearch::oracle
