#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch {
class IQVSectionCell;
}

namespace qvsearch::host {

class Framework;
class HostFieldDef;
class HostQVObject;
class HostSection;

// One criterion of one section: the host's cell for a section and a field. Its component cell
// is created on first use through the field (IQVField::QVSectionCell) and shows either the
// current data or, with a history action, the stored version as of that action.
//
// Its own object's path is <section key="12"><field key="7"/></section>, with the attribute
// historyAction="30" on the field element for a history cell; the component cell appends its
// "tag" below the field element.
class HostSectionCell : public IQVHostSectionCell,
                        public std::enable_shared_from_this<HostSectionCell> {
public:
    HostSectionCell(std::weak_ptr<host::Framework> framework, std::weak_ptr<HostSection> section,
                    int32_t sectionKey, std::shared_ptr<HostFieldDef> field,
                    std::optional<int32_t> historyAction);
    ~HostSectionCell() override;

    // --- IQVHostSectionCell ------------------------------------------------------------------
    QString TypeName() const override { return QStringLiteral("HostSectionCell"); }
    std::shared_ptr<IQVSection> Section() override;
    std::shared_ptr<IQVFieldDef> Field() override;
    std::optional<int32_t> HistoryAction() const override { return mHistoryAction; }
    // The component cell's own object; nothing for a plain field.
    std::shared_ptr<IQVUnknown> Object() override;
    std::shared_ptr<IQVObject> QVObject() override;
    std::shared_ptr<IQVFramework> Framework() override;
    // A cell about to store its row: the section's write lock is acquired for this session
    // (Error when another session holds it), a history cell is refused, and so is a cell whose
    // section's criteria were saved elsewhere after it read them (HostSection).
    void AcceptCellObject(std::shared_ptr<IQVSectionCellObject> cell, const QVariant& arg) override;
    // A cell of current data is editable; a history cell never is.
    bool Editing() const override { return !mHistoryAction.has_value(); }
    // The component cell's saved flag; true before the cell is made.
    bool Saved() const override;
    // True when the notebook has an owner collection type.
    bool OwnerNamesShown() const override;

    // --- The host's side ---------------------------------------------------------------------
    int32_t SectionKey() const { return mSectionKey; }
    const std::shared_ptr<HostFieldDef>& FieldDef() const { return mField; }
    QString Describe() const;
    // The component cell, created on first use; nothing for a plain field. Raises Error when
    // the field cannot create it.
    std::shared_ptr<IQVSectionCell> ComponentCell();
    // Retires the component cell (kept until Terminate, as it may be running a call); the next
    // ComponentCell() reads the stored data afresh.
    void DiscardComponentCell();
    // Terminates and drops the component cell. Never throws.
    void Terminate() noexcept;

private:
    std::shared_ptr<host::Framework> LockFramework() const;

    // Constant after construction.
    const std::weak_ptr<host::Framework> mFramework;
    const std::weak_ptr<HostSection> mSection;
    const int32_t mSectionKey;
    const std::shared_ptr<HostFieldDef> mField;
    const std::optional<int32_t> mHistoryAction;

    std::shared_ptr<HostQVObject> mQVObject;
    std::shared_ptr<IQVSectionCell> mCell;
    std::vector<std::shared_ptr<IQVSectionCell>> mRetired;
};

}  // namespace qvsearch::host
