/*
 * Caches searches, sections and section types by key for one Framework, loading each one from its
 * row on first request and then returning the same object. A transaction observer, registered at
 * construction, reports each transaction's end; objects loaded during an open transaction are
 * recorded in a list. After a rollback their rows may not exist, so they are terminated and
 * dropped, while a commit just clears the list. Terminate removes the observer and terminates
 * searches, then sections, then section types. HoldForms and ForgetForms tell each cached search
 * to drop its form.
 */
#include "host/model/ObjectCache.h"

#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionType.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {
// The procedure name gets the "ObjectCache::" prefix.
Error NotFound(const char* procedure, const QString& description) {
    return {Error::kObjectError, QStringLiteral("ObjectCache::") + QString::fromLatin1(procedure),
            description};
}
}  // namespace

ObjectCache::ObjectCache(Framework& framework) : mFramework(framework) {
    // The lambda captures this; the destructor calls Terminate, which removes the observer, so no
    // callback arrives after destruction.
    mObserver = mFramework.HostDatabase().AddTransactionObserver(
        [this](bool committed) { TransactionEnded(committed); });
}

ObjectCache::~ObjectCache() { Terminate(); }

void ObjectCache::Loaded(Kind kind, int32_t key) {
    // Outside a transaction nothing is recorded, because the row that was read has already been
    // committed.
    if (mFramework.HostDatabase().InTransaction()) mLoadedInTransaction.emplace_back(kind, key);
}

void ObjectCache::TransactionEnded(bool committed) noexcept {
    if (!committed) {
        // Searches first, as in Terminate.
        for (const Kind kind : {Kind::kSearch, Kind::kSection, Kind::kSectionType}) {
            for (const auto& [loaded, key] : mLoadedInTransaction) {
                if (loaded != kind) continue;
                if (kind == Kind::kSearch) {
                    // A key can be gone already, for example after ForgetSection, so each lookup
                    // is checked.
                    if (const auto found = mSearches.find(key); found != mSearches.end()) {
                        found->second->Terminate();
                        mSearches.erase(found);
                    }
                } else if (kind == Kind::kSection) {
                    ForgetSection(key);
                } else if (const auto found = mSectionTypes.find(key);
                           found != mSectionTypes.end()) {
                    found->second->Terminate();
                    mSectionTypes.erase(found);
                }
            }
        }
    }
    // The list is cleared after both a commit and a rollback, so it only ever covers the current
    // transaction.
    mLoadedInTransaction.clear();
}

std::shared_ptr<HostSearch> ObjectCache::Search(int32_t key) {
    const auto found = mSearches.find(key);
    if (found != mSearches.end()) return found->second;
    // ReadRow gives nullopt for a missing key, which becomes Error.
    std::optional<HostSearch::Row> row = HostSearch::ReadRow(mFramework, key);
    if (!row) throw NotFound("Search", QStringLiteral("there is no search with key %1").arg(key));
    // Each search holds the framework through a weak pointer, which weak_from_this can provide
    // only while a shared_ptr owns the framework.
    auto search = std::make_shared<HostSearch>(mFramework.weak_from_this(), std::move(*row));
    mSearches.emplace(key, search);
    Loaded(Kind::kSearch, key);
    return search;
}

std::shared_ptr<HostSection> ObjectCache::Section(int32_t key) {
    const auto found = mSections.find(key);
    if (found != mSections.end()) return found->second;
    std::optional<HostSection::Row> row = HostSection::ReadRow(mFramework, key);
    // A section whose version is marked deleted counts as missing.
    if (!row || row->versionDeleted) {
        throw NotFound("Section", QStringLiteral("there is no section with key %1").arg(key));
    }
    // The section type is cached, or loaded, before the section is built; if that fails, the
    // section is never cached.
    std::shared_ptr<HostSectionType> type = SectionType(row->sectionTypeKey);
    auto section = std::make_shared<HostSection>(mFramework.weak_from_this(), std::move(*row),
                                                 std::move(type));
    mSections.emplace(key, section);
    Loaded(Kind::kSection, key);
    return section;
}

std::shared_ptr<HostSectionType> ObjectCache::SectionType(int32_t key) {
    const auto found = mSectionTypes.find(key);
    if (found != mSectionTypes.end()) return found->second;
    std::shared_ptr<HostSectionType> type =
        HostSectionType::Load(mFramework.shared_from_this(), key);
    mSectionTypes.emplace(key, type);
    Loaded(Kind::kSectionType, key);
    return type;
}

void ObjectCache::ForgetSection(int32_t key) noexcept {
    const auto found = mSections.find(key);
    // An unknown key is a no-op.
    if (found == mSections.end()) return;
    found->second->Terminate();
    mSections.erase(found);
}

void ObjectCache::HoldForms(bool hold) noexcept {
    mHoldForms = hold;
    // Releasing the hold drops the form of every cached search.
    if (!hold) ForgetForms();
}

void ObjectCache::ForgetForms() noexcept {
    for (auto& [key, search] : mSearches) search->ForgetForm();
}

void ObjectCache::Terminate() noexcept {
    // The observer is removed first, so a transaction ending during teardown cannot call back into
    // the maps.
    if (mObserver) mFramework.HostDatabase().RemoveTransactionObserver(*mObserver);
    mObserver.reset();
    mLoadedInTransaction.clear();
    // Searches first: their engines hold sections and fields through the framework's objects.
    for (auto& [key, search] : mSearches) search->Terminate();
    for (auto& [key, section] : mSections) section->Terminate();
    for (auto& [key, type] : mSectionTypes) type->Terminate();
    // The maps are cleared only after every object has been terminated.
    mSearches.clear();
    mSections.clear();
    mSectionTypes.clear();
}

}  // namespace qvsearch::host
