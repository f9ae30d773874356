#pragma once

#include <QString>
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
    // A lock granted on a section whose stored criteria were saved elsewhere after its cells
    // read them drops what the cells hold (HostSection::ReloadCriteria) and tells onReloaded,
    // so that the user sees the stored criteria before changing them.
    void LockForWriting(std::shared_ptr<IQVHostSectionCell> cell) override;
    void Changing(std::shared_ptr<IQVHostSectionCell> cell) override;
    void Changed(std::shared_ptr<IQVHostSectionCell> cell, bool final) override;
    // A cell of current data whose section no other holder has (a lock of this session on
    // this connection is no other holder, whoever took it).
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
    // Told after a granted lock dropped the cells of sectionKey, with who saved the criteria
    // and when (SectionWords::Action). Runs inside the control's change: the controls of the
    // section must be given their cells again after it, not from it.
    std::function<void(int32_t sectionKey, const QString& savedBy)> onReloaded;

private:
    std::shared_ptr<Framework> LockFramework() const;

    const std::weak_ptr<Framework> mFramework;
    std::set<int32_t> mLocked;
    bool mChanged = false;
};

}  // namespace qvsearch::host
