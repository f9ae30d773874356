/*
 * Connects an editing control's requests to the session's section write locks. LockForWriting
 * takes a lock and records its section key, IsEditable answers from those records and the lock
 * table, and ReleaseLocks, also run by the destructor, gives every recorded lock back. The
 * framework is held weakly; locking and editability checks raise once it is gone or terminated.
 * Change notices only set a flag and call the window's callbacks.
 */
#include "host/model/FieldControlSite.h"

#include "host/model/Framework.h"
#include "host/model/HostSection.h"
#include "host/model/SectionWords.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVHostModel.h"

namespace qvsearch::host {

namespace {
int32_t SectionKeyOf(IQVHostSectionCell& cell) {
    const std::shared_ptr<IQVSection> section = cell.Section();
    if (!section) throw Error::MissingObject(QStringLiteral("FieldControlSite"));
    return section->Key();
}
}  // namespace

FieldControlSite::FieldControlSite(std::weak_ptr<Framework> framework)
    : mFramework(std::move(framework)) {}

FieldControlSite::~FieldControlSite() { ReleaseLocks(); }

std::shared_ptr<Framework> FieldControlSite::LockFramework() const {
    std::shared_ptr<Framework> framework = mFramework.lock();
    if (!framework || framework->IsTerminated()) {
        throw Error::Object(QStringLiteral("the notebook of this window has been closed"));
    }
    return framework;
}

void FieldControlSite::LockForWriting(std::shared_ptr<IQVHostSectionCell> cell) {
    if (!cell) throw Error::MissingObject(QStringLiteral("FieldControlSite::LockForWriting"));
    // This is checked before the section or the framework is touched, so a past version never
    // takes a lock.
    if (cell->HistoryAction()) {
        throw Error(Error::kObjectError, QStringLiteral("FieldControlSite::LockForWriting"),
                    QStringLiteral("a past version of a section cannot be changed"));
    }
    const int32_t sectionKey = SectionKeyOf(*cell);
    const std::shared_ptr<Framework> framework = LockFramework();
    // If Acquire throws, the key is never added to mLocked, so ReleaseLocks does not give back a
    // lock this site never got.
    framework->Locks().Acquire(sectionKey);
    mLocked.insert(sectionKey);
    // Only host sections can report newer stored criteria; any other section keeps its lock
    // without a reload check.
    const auto section = std::dynamic_pointer_cast<HostSection>(cell->Section());
    if (!section) return;
    if (const std::optional<int32_t> stored = section->NewerStoredCriteria()) {
        section->ReloadCriteria();
        if (onReloaded) {
            onReloaded(sectionKey, SectionWords(framework->HostDatabase()).Action(*stored));
        }
    }
}

void FieldControlSite::Changing(std::shared_ptr<IQVHostSectionCell>) {
    mChanged = true;
    if (onChange) onChange();
}

void FieldControlSite::Changed(std::shared_ptr<IQVHostSectionCell>, bool) {
    mChanged = true;
    if (onChange) onChange();
}

bool FieldControlSite::IsEditable(std::shared_ptr<IQVHostSectionCell> cell) {
    if (!cell || !cell->Editing()) return false;
    const std::shared_ptr<Framework> framework = LockFramework();
    const int32_t sectionKey = SectionKeyOf(*cell);
    // A section locked through this site is editable without asking the lock table.
    if (mLocked.count(sectionKey) != 0) return true;
    SectionLocks locks = framework->Locks();
    // The cell is editable when this session holds the lock or no one does; any other holder makes
    // it read-only.
    return locks.IsHeld(sectionKey) || !locks.Holder(sectionKey);
}

void FieldControlSite::SizeChanged() {
    if (onSizeChanged) onSizeChanged();
}

void FieldControlSite::ReleaseLocks() noexcept {
    const std::shared_ptr<Framework> framework = mFramework.lock();
    if (framework && !framework->IsTerminated()) {
        SectionLocks locks = framework->Locks();
        // Each release is tried on its own, so one failing key does not keep the rest locked.
        for (const int32_t sectionKey : mLocked) {
            try {
                locks.Release(sectionKey);
            } catch (const Error& error) {
                // The lock goes with the connection at the latest.
                framework->Log(QStringLiteral("Releasing the lock of section %1 failed: %2")
                                   .arg(sectionKey)
                                   .arg(error.ToString()));
            }
        }
    }
    // These are cleared even when the framework is gone or terminated, so afterwards the site
    // remembers no lock and no change.
    mLocked.clear();
    mChanged = false;
}

}  // namespace qvsearch::host
