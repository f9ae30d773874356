/*
 * Wraps the framework's section control in a margin-less widget as the host's results list.
 * Initialize must come first: it gets a new section control from the framework, puts its widget
 * into the layout, and turns headers on and fields off. ShowResults then shows a fresh
 * HitCollection of the session's hits from row 1 and ignores the node list. The selection getters
 * forward to the control and answer null before Initialize.
 */
#include "host/gui/HostResultsList.h"

#include <QVBoxLayout>

#include "host/model/Framework.h"
#include "host/model/HitCollection.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

HostResultsList::HostResultsList() : mWidget(new QWidget) {
    mWidget->setObjectName(QStringLiteral("HostResultsList"));
    auto* layout = new QVBoxLayout(mWidget);
    layout->setContentsMargins(0, 0, 0, 0);
}

HostResultsList::~HostResultsList() {
    // Deleted here only while no parent holds it; once a window has taken the widget, the parent
    // deletes it.
    if (mWidget && !mWidget->parent()) delete mWidget.data();
}

void HostResultsList::Initialize(std::shared_ptr<IQVUnknown>,
                                 std::shared_ptr<IQVObjectDisplay> objectDisplay,
                                 std::shared_ptr<IQVFramework> framework,
                                 std::shared_ptr<IQVSearch>) {
    const QString source = QStringLiteral("HostResultsList::Initialize");
    if (!framework) throw Error::MissingObject(source);
    mFramework = std::move(framework);
    mList = mFramework->NewSectionCtl();
    if (!mList || !mList->Widget()) throw Error::MissingObject(source);
    mWidget->layout()->addWidget(mList->Widget());
    // The control gets no field site.
    mList->Initialize(std::move(objectDisplay), nullptr, mFramework);
    mList->SetShowHeaders(true);
    mList->SetShowFields(false);
}

void HostResultsList::ShowResults(const XmlNodeList&) {
    // Needs the concrete host Framework; any other framework type raises MissingObject, as a
    // missing list does.
    const auto framework = std::dynamic_pointer_cast<Framework>(mFramework);
    if (!mList || !framework) throw Error::MissingObject(QStringLiteral("HostResultsList"));
    mList->ShowSections(std::make_shared<HitCollection>(framework), 1, false, false);
}

std::shared_ptr<IQVCollection> HostResultsList::SelectedCollection() {
    return mList ? mList->SelectedCollection() : nullptr;
}

std::shared_ptr<IQVSection> HostResultsList::SelectedSection() {
    return mList ? mList->SelectedSection() : nullptr;
}

}  // namespace qvsearch::host
