/*
 * Implements the host cell that joins one section and one field to the component cell made by the
 * field's component. ComponentCell creates that cell lazily through the field's tag, and for
 * current data first records the criteria read on the section. DiscardComponentCell replaces the
 * component cell, keeping the old one in mRetired until Terminate. Before a component stores its
 * row, AcceptCellObject refuses history cells, takes the section lock and runs the section's
 * version check. The section is held weakly, so calls that need it throw or skip once it is
 * released.
 */
#include "host/model/HostSectionCell.h"

#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostQVObject.h"
#include "host/model/HostSection.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVSectionCell.h"

namespace qvsearch::host {

namespace {
const QString kSource = QStringLiteral("HostSectionCell");

// Keeps the host cell's Terminate and destructor noexcept even when a component's Terminate
// throws. A null cell is skipped.
void TerminateCell(const std::shared_ptr<IQVSectionCell>& cell) noexcept {
    if (!cell) return;
    try {
        cell->Terminate();
    } catch (...) {
        // Terminate must not throw; a component that does is dropped all the same.
    }
}
}  // namespace

HostSectionCell::HostSectionCell(std::weak_ptr<host::Framework> framework,
                                 std::weak_ptr<HostSection> section, int32_t sectionKey,
                                 std::shared_ptr<HostFieldDef> field,
                                 std::optional<int32_t> historyAction)
    : mFramework(std::move(framework)),
      mSection(std::move(section)),
      mSectionKey(sectionKey),
      mField(std::move(field)),
      mHistoryAction(historyAction) {}

HostSectionCell::~HostSectionCell() { Terminate(); }

// Throws both when the framework has been destroyed and when it still exists but is terminated, so
// callers get a described Error instead of a dead framework.
std::shared_ptr<host::Framework> HostSectionCell::LockFramework() const {
    std::shared_ptr<host::Framework> framework = mFramework.lock();
    if (!framework || framework->IsTerminated()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the framework of the %1 has been terminated").arg(Describe()));
    }
    return framework;
}

// Once the section's last owner releases it, the weak pointer expires and this throws with the
// section key.
std::shared_ptr<IQVSection> HostSectionCell::Section() {
    std::shared_ptr<HostSection> section = mSection.lock();
    if (!section) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("section %1 is no longer loaded").arg(mSectionKey));
    }
    return section;
}

std::shared_ptr<IQVFieldDef> HostSectionCell::Field() { return mField; }

// This may create the component cell, so it can throw. A field without a tag gives null.
std::shared_ptr<IQVUnknown> HostSectionCell::Object() {
    const std::shared_ptr<IQVSectionCell> cell = ComponentCell();
    return cell ? cell->Object() : nullptr;
}

// Built once. The lambdas capture the keys and the description by value, so the path and text do
// not depend on this cell. For example, section 12, field 7 and history 30 give <section
// key="12"><field key="7" historyAction="30"/></section>, and the field element is returned for
// the component to append below.
std::shared_ptr<IQVObject> HostSectionCell::QVObject() {
    if (!mQVObject) {
        const int32_t sectionKey = mSectionKey;
        const int32_t fieldKey = mField->Key();
        const std::optional<int32_t> history = mHistoryAction;
        mQVObject = std::make_shared<HostQVObject>(
            weak_from_this(), TypeName(), [description = Describe()] { return description; },
            [sectionKey, fieldKey, history](pugi::xml_node parent) {
                pugi::xml_node section = parent.append_child("section");
                section.append_attribute("key").set_value(sectionKey);
                pugi::xml_node field = section.append_child("field");
                field.append_attribute("key").set_value(fieldKey);
                if (history) field.append_attribute("historyAction").set_value(*history);
                return field;
            });
    }
    return mQVObject;
}

std::shared_ptr<IQVFramework> HostSectionCell::Framework() { return LockFramework(); }

// Without a component cell there is nothing unsaved.
bool HostSectionCell::Saved() const { return !mCell || mCell->Saved(); }

// Key 0 means no owner collection type. A released framework also gives false rather than
// throwing.
bool HostSectionCell::OwnerNamesShown() const {
    const auto framework = mFramework.lock();
    return framework && framework->OwnerCollectionTypeKey() != 0;
}

// A history cell is refused before any lock is taken. LockFramework throws when the framework is
// gone. The version check is skipped when the section is no longer loaded.
void HostSectionCell::AcceptCellObject(std::shared_ptr<IQVSectionCellObject> /*cell*/,
                                       const QVariant& /*arg*/) {
    if (mHistoryAction) {
        throw Error(Error::kObjectError, kSource + QStringLiteral("::AcceptCellObject"),
                    QStringLiteral("the %1 shows the data of action %2 and cannot be saved")
                        .arg(Describe())
                        .arg(*mHistoryAction));
    }
    LockFramework()->Locks().Acquire(mSectionKey);
    if (const std::shared_ptr<HostSection> section = mSection.lock()) {
        section->CheckCriteriaVersion();
    }
}

// For example, "<field description> of section 12 as of action 30".
QString HostSectionCell::Describe() const {
    QString text = mField->Describe() + QStringLiteral(" of section %1").arg(mSectionKey);
    if (mHistoryAction) text += QStringLiteral(" as of action %1").arg(*mHistoryAction);
    return text;
}

// A field with no tag returns null on every call and nothing is stored. Current-data cells note
// the read on the section before the component loads, so the recorded version matches the data it
// loads. A null from QVSectionCell throws without storing anything, so the next call tries again.
std::shared_ptr<IQVSectionCell> HostSectionCell::ComponentCell() {
    if (mCell) return mCell;
    const std::shared_ptr<IQVField> field = mField->Tag();
    if (!field) return nullptr;
    if (!mHistoryAction) {
        if (const std::shared_ptr<HostSection> section = mSection.lock()) {
            section->NoteCriteriaRead();
        }
    }
    std::shared_ptr<IQVSectionCell> cell = field->QVSectionCell(shared_from_this(), DataArg());
    if (!cell) {
        throw Error(Error::kObjectError, kSource + QStringLiteral("::ComponentCell"),
                    QStringLiteral("the %1 gave no cell").arg(mField->Describe()));
    }
    mCell = std::move(cell);
    return mCell;
}

// The old cell stays alive in mRetired, since it may still be in a call, until Terminate ends it.
void HostSectionCell::DiscardComponentCell() {
    if (mCell) mRetired.push_back(std::move(mCell));
    mCell.reset();
}

// The current cell is terminated first, then every retired one. The lists are emptied, so a second
// call, such as the destructor's after an explicit Terminate, finds nothing more to do.
void HostSectionCell::Terminate() noexcept {
    TerminateCell(mCell);
    mCell.reset();
    for (const std::shared_ptr<IQVSectionCell>& cell : mRetired) TerminateCell(cell);
    mRetired.clear();
}

}  // namespace qvsearch::host
