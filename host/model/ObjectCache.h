#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace qvsearch::host {

class Framework;
class HostSearch;
class HostSection;
class HostSectionType;

// The host objects one framework has loaded, by key. Each is loaded once, so a command path
// resolves to the very object the user works with (its component objects and their unsaved
// state included). Owned by its framework; Terminate() terminates and drops them all.
class ObjectCache {
public:
    // framework owns this cache.
    explicit ObjectCache(Framework& framework) : mFramework(framework) {}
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
    Framework& mFramework;
    bool mHoldForms = false;
    std::map<int32_t, std::shared_ptr<HostSearch>> mSearches;
    std::map<int32_t, std::shared_ptr<HostSection>> mSections;
    std::map<int32_t, std::shared_ptr<HostSectionType>> mSectionTypes;
};

}  // namespace qvsearch::host
