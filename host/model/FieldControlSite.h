#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "qvsearch/IQVFieldCtl.h"

namespace qvsearch::host {

class Framework;

// The host's side of the editing controls of one window: a control asks for the write lock of
// the section it edits before the user changes anything, and the lock is the session's section
// lock (SectionLocks), held by this program's connection. A section another program holds is
// refused with the reason; a program that ends or is killed holds nothing. The site remembers
// the sections it locked and the cells changed, until the window saves them or lets go.
class FieldControlSite : public IQVFieldCtlSite {
public:
    explicit FieldControlSite(std::weak_ptr<Framework> framework);
    ~FieldControlSite() override;

    QString TypeName() const override { return QStringLiteral("FieldControlSite"); }
    // Raises Error when another holder has the section, or when the cell shows a stored version.
    void LockForWriting(std::shared_ptr<IQVHostSectionCell> cell) override;
    void Changing(std::shared_ptr<IQVHostSectionCell> cell) override;
    void Changed(std::shared_ptr<IQVHostSectionCell> cell, bool final) override;
    // A cell of current data whose section no other holder has.
    bool IsEditable(std::shared_ptr<IQVHostSectionCell> cell) override;
    void SizeChanged() override;

    // The sections locked through this site, and whether a change was reported since the last
    // ReleaseLocks.
    const std::set<int32_t>& LockedSections() const { return mLocked; }
    bool HasChanges() const { return mChanged; }
    // Gives back every lock taken through this site. Never throws.
    void ReleaseLocks() noexcept;

    // Told of every change notice and size change (the window updates its buttons and layout).
    std::function<void()> onChange;
    std::function<void()> onSizeChanged;

private:
    std::shared_ptr<Framework> LockFramework() const;

    const std::weak_ptr<Framework> mFramework;
    std::set<int32_t> mLocked;
    bool mChanged = false;
};

}  // namespace qvsearch::host
