#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/ComponentObject.h"
#include "qvsearch/IQVFieldCtl.h"
#include "qvsearch/IQVResultsCtl.h"

class QWidget;

namespace qvsearch {

class IQVFramework;
class IQVSearch;

// The results control of a search: a window (Widget()) filled by one host section control
// (mQVSectionCtl, made by the framework's NewSectionCtl), which lists the session's hits. The
// engine calls ShowResults after a search; the control hands the host section control the
// collection that the search's target collection type provides, and answers the selected
// collection and section by asking it.
//
// Host objects given to Initialize, and the host section control, are held until Terminate,
// which drops them; nothing calls the host after that. The control owns its widget until a
// window takes it.
class CollectionsResultsCtl : public ComponentObject,
                              public IQVResultsCtl,
                              public IQVCollectionPickerCtl,
                              public IQVSectionPickerCtl,
                              public IQVShowResults,
                              public IQVControl {
public:
    // The list's columns (1-based), as the host section control shows them.
    enum ListColumnIndex : int32_t {
        kListColumnName = 1,
        kListColumnType = 2,
        kListColumnModified = 3,
        kListColumnStatus = 4,
    };

    // Raises Error without a QApplication.
    CollectionsResultsCtl();
    ~CollectionsResultsCtl() override;

    // Own interface. Never throws.
    void Terminate();
    // Shows the session's hits: results (the reply's result nodes) is not read. Raises Error
    // when the search's engine has no target collection type; the list then stays empty.
    void ShowResults(const XmlNodeList& results) override;

    // IQVResultsCtl
    std::shared_ptr<IQVUnknown> Object() override;
    void Initialize(std::shared_ptr<IQVUnknown> first,
                    std::shared_ptr<IQVObjectDisplay> objectDisplay,
                    std::shared_ptr<IQVFramework> framework,
                    std::shared_ptr<IQVSearch> search) override;
    bool CanSave() override { return true; }
    void SetMode(int32_t mode) override { mMode = mode; }
    // The host section control's site; nothing before the first ShowResults.
    std::shared_ptr<IQVFieldCtlSite> FieldCtlContainer() override;

    // IQVCollectionPickerCtl, IQVSectionPickerCtl: nothing before the first ShowResults.
    std::shared_ptr<IQVCollection> SelectedCollection() override;
    std::shared_ptr<IQVSection> SelectedSection() override;

    // IQVControl
    QWidget* Widget() override;

    int32_t Mode() const { return mMode; }
    // The host section control; null before the first ShowResults and after Terminate.
    const std::shared_ptr<IQVSectionCtl>& SectionCtl() const { return mQVSectionCtl; }

private:
    // Makes the host section control on first use and sets it up for the results (step 1 of
    // ShowResults).
    void InitializeSectionCtl();
    // UserControl_Resize: logs the resize and gives the section control the whole control.
    void Resized();
    // Clears the "CollectionsResultsCtl" property of the search's engine object, where it has
    // one. Never throws.
    void ReleaseFromEngine() noexcept;

    QPointer<QWidget> mWidget;

    // Held from Initialize to Terminate.
    std::shared_ptr<IQVFramework> mFramework;
    std::shared_ptr<IQVObjectDisplay> mObjectDisplay;
    std::shared_ptr<IQVUnknown> mFirst;
    std::shared_ptr<IQVSearch> mSearch;
    std::shared_ptr<IQVSectionCtl> mQVSectionCtl;
    int32_t mMode = 0;
};

}  // namespace qvsearch
