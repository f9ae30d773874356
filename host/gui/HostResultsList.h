#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "qvsearch/IQVResultsCtl.h"

namespace qvsearch::host {

// The results list of a search whose engine names no result collection type. The component's
// results control lists hits only for an engine that has one (it shows the collection that type
// provides, and refuses the others), yet the hits of every search are the session's hit list,
// which the command line lists whatever the engine's configuration. This control lists that hit
// list in the host's section control, as the component's does for the other engines, and takes
// the engine's ShowResults the same way, so that the window runs every stored search alike.
class HostResultsList : public IQVResultsCtl,
                        public IQVShowResults,
                        public IQVCollectionPickerCtl,
                        public IQVSectionPickerCtl,
                        public IQVControl,
                        public std::enable_shared_from_this<HostResultsList> {
public:
    HostResultsList();
    // Deletes its window when no one has placed it.
    ~HostResultsList() override;

    QString TypeName() const override { return QStringLiteral("HostResultsList"); }
    QWidget* Widget() override { return mWidget.data(); }

    // IQVResultsCtl
    std::shared_ptr<IQVUnknown> Object() override { return shared_from_this(); }
    // Keeps the framework and display; the section control comes from the framework (Error
    // when it makes none).
    void Initialize(std::shared_ptr<IQVUnknown> first,
                    std::shared_ptr<IQVObjectDisplay> objectDisplay,
                    std::shared_ptr<IQVFramework> framework,
                    std::shared_ptr<IQVSearch> search) override;
    bool CanSave() override { return true; }
    void SetMode(int32_t) override {}
    std::shared_ptr<IQVFieldCtlSite> FieldCtlContainer() override { return nullptr; }

    // IQVShowResults: lists the session's hits as they are now.
    void ShowResults(const XmlNodeList& results) override;
    std::shared_ptr<IQVCollection> SelectedCollection() override;
    std::shared_ptr<IQVSection> SelectedSection() override;

private:
    QPointer<QWidget> mWidget;
    std::shared_ptr<IQVFramework> mFramework;
    std::shared_ptr<IQVSectionCtl> mList;
};

}  // namespace qvsearch::host
