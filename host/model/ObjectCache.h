#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qvsearch::host {

class Framework;
class HostSearch;
class HostSection;
class HostSectionType;

// The host objects one framework has loaded, by key. Each is loaded once, so a command path
// resolves to the very object the user works with (its component objects and their unsaved
// state included). Owned by its framework; Terminate() terminates and drops them all.
//
// An object loaded inside a transaction may show rows that only that transaction made: when the
// transaction is rolled back, the objects first loaded in it are terminated and dropped, so that
// a program that goes on after a failure reads what the database holds.
class ObjectCache {
public:
    // framework owns this cache; its database must be open.
    explicit ObjectCache(Framework& framework);
    ObjectCache(const ObjectCache&) = delete;
    ObjectCache& operator=(const ObjectCache&) = delete;
    ~ObjectCache();

    // Raise Error when there is no such row (a deleted section included).
    std::shared_ptr<HostSearch> Search(int32_t key);
    std::shared_ptr<HostSection> Section(int32_t key);
    std::shared_ptr<HostSectionType> SectionType(int32_t key);

    // Terminates and drops a section (after it was deleted, or to read it afresh).
    void ForgetSection(int32_t key) noexcept;

    // While forms are held (see FormHold), each search keeps the form it reads first.
    bool HoldsForms() const { return mHoldForms; }
    void HoldForms(bool hold) noexcept;
    // The searches drop the forms they hold (a form changed), to read them at the next use.
    void ForgetForms() noexcept;
    // Terminates and drops every object. Never throws.
    void Terminate() noexcept;

private:
    enum class Kind { kSearch, kSection, kSectionType };
    // Notes an object loaded now, should a transaction be open.
    void Loaded(Kind kind, int32_t key);
    void TransactionEnded(bool committed) noexcept;

    Framework& mFramework;
    bool mHoldForms = false;
    std::optional<int> mObserver;  // the database's transaction observer, until Terminate
    std::vector<std::pair<Kind, int32_t>> mLoadedInTransaction;
    std::map<int32_t, std::shared_ptr<HostSearch>> mSearches;
    std::map<int32_t, std::shared_ptr<HostSection>> mSections;
    std::map<int32_t, std::shared_ptr<HostSectionType>> mSectionTypes;
};

}  // namespace qvsearch::host
