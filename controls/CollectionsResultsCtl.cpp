/*
 * Hosts a framework section control inside a window of its own and fills it with the collection
 * that the search engine's target type provides. Initialize stores the framework, object display,
 * first object and search. ShowResults then creates the section control on first use, parents its
 * list into the window and shows the collection, and each resize keeps the list filling the
 * window. Terminate, which the destructor also runs, deletes the list, detaches from the engine
 * and drops every reference.
 */
#include "controls/CollectionsResultsCtl.h"

#include <QApplication>
#include <QObject>
#include <QResizeEvent>
#include <QWidget>
#include <functional>

#include "core/TargetTypeSource.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"
#include "util/ErrorUtils.h"

namespace qvsearch {

namespace {

// Source given to every error raised on the ShowResults path.
const QString kShowResultsSource = QStringLiteral("CollectionsResuiltsCtl.ShowResults");
// Property name looked for on the engine object when the control terminates.
const char* const kEngineProperty = "CollectionsResultsCtl";

// The control's window: tells its owner when it is resized.
class ResultsWidget : public QWidget {
public:
    // Set by the constructor and cleared by the destructor before the window can go, so no later
    // resize calls Resized on a destroyed control.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Runs after Qt's own resize handling, so the window's rect is already the new size.
        if (onResize) onResize();
    }
};

// Accepts a declared property or a dynamic one; Qt's setProperty on any other name would create a
// new dynamic property, which this check prevents.
bool HasProperty(const QObject& object, const char* name) {
    return object.metaObject()->indexOfProperty(name) >= 0 ||
           object.dynamicPropertyNames().contains(QByteArray(name));
}

}  // namespace

CollectionsResultsCtl::CollectionsResultsCtl() : ComponentObject("CollectionsResultsCtl") {
    // The window is a QWidget, so construction fails unless the running application is a
    // QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw Error(Error::kObjectError, QStringLiteral("CollectionsResultsCtl"),
                    QStringLiteral("a control needs a running widget application"));
    }
    // Created without a parent: the destructor deletes it itself only while nobody has taken it as
    // a child.
    auto* const widget = new ResultsWidget;
    widget->setObjectName(QStringLiteral("CollectionsResultsCtl"));
    widget->onResize = [this]() { Resized(); };
    mWidget = widget;
}

CollectionsResultsCtl::~CollectionsResultsCtl() {
    // Terminate runs first, so the list is removed while the window still exists.
    Terminate();
    if (mWidget) {
        static_cast<ResultsWidget*>(mWidget.data())->onResize = nullptr;
        if (!mWidget->parent()) delete mWidget.data();
    }
}

std::shared_ptr<IQVUnknown> CollectionsResultsCtl::Object() { return SharedAs<IQVUnknown>(); }

QWidget* CollectionsResultsCtl::Widget() { return mWidget; }

void CollectionsResultsCtl::Initialize(std::shared_ptr<IQVUnknown> first,
                                       std::shared_ptr<IQVObjectDisplay> objectDisplay,
                                       std::shared_ptr<IQVFramework> framework,
                                       std::shared_ptr<IQVSearch> search) {
    // Names the current step, so a failure is rethrown with "while <step>: " in front of its
    // description and the source extended.
    QString status;
    try {
        status = QStringLiteral("setting connection");
        // Only a missing framework fails; the other three may be null here.
        if (!framework) throw Error::MissingObject();
        mFramework = std::move(framework);
        status = QStringLiteral("setting object display");
        mObjectDisplay = std::move(objectDisplay);
        mFirst = std::move(first);
        status = QStringLiteral("setting search engine");
        mSearch = std::move(search);
    } catch (const Error& error) {
        throw Error(error.Number(),
                    QStringLiteral("CollectionResultsCtl::Initialize/") + error.Source(),
                    QStringLiteral("while ") + status + QStringLiteral(": ") + error.Description());
    }
}

std::shared_ptr<IQVFieldCtlSite> CollectionsResultsCtl::FieldCtlContainer() {
    // These three forward to the section control and return null until ShowResults has created it.
    return mQVSectionCtl ? mQVSectionCtl->FieldCtlContainer() : nullptr;
}

std::shared_ptr<IQVCollection> CollectionsResultsCtl::SelectedCollection() {
    return mQVSectionCtl ? mQVSectionCtl->SelectedCollection() : nullptr;
}

std::shared_ptr<IQVSection> CollectionsResultsCtl::SelectedSection() {
    return mQVSectionCtl ? mQVSectionCtl->SelectedSection() : nullptr;
}

void CollectionsResultsCtl::InitializeSectionCtl() {
    if (!mFramework) throw Error::MissingObject(kShowResultsSource);
    // The section control is created once; later calls reuse it and only repeat the initialisation
    // and header and field settings below.
    if (!mQVSectionCtl) {
        std::shared_ptr<IQVSectionCtl> sectionCtl = mFramework->NewSectionCtl();
        if (!sectionCtl) throw Error::MissingObject(kShowResultsSource);
        // The list is sized to the window's whole rect; Resized keeps it that way later.
        if (QWidget* const list = sectionCtl->Widget(); list && mWidget) {
            list->setParent(mWidget);
            list->setGeometry(mWidget->rect());
            list->show();
        }
        mQVSectionCtl = std::move(sectionCtl);
    }
    mQVSectionCtl->Initialize(mObjectDisplay, nullptr, mFramework);
    mQVSectionCtl->SetShowHeaders(true);
    mQVSectionCtl->SetShowFields(false);
}

// The results argument is not read: the collection comes from the engine's target type.
void CollectionsResultsCtl::ShowResults(const XmlNodeList& /*results*/) {
    InitializeSectionCtl();

    if (!mSearch) throw Error::MissingObject(kShowResultsSource);
    const std::shared_ptr<IQVSearchEngine> searchEngine = mSearch->Engine();
    if (!searchEngine) throw Error::MissingObject(kShowResultsSource);
    // The engine must expose TargetTypeSource, else the error is a type mismatch, not a missing
    // object.
    const auto engine = QueryInterface<TargetTypeSource>(searchEngine->Object());
    if (!engine) throw Error::TypeMismatch(kShowResultsSource);
    const std::shared_ptr<IQVCollectionType> targetType = engine->TargetType();
    // A missing target type is reported with the search object's own description, so the message
    // names which search lacks a result type.
    if (!targetType) {
        const std::shared_ptr<IQVObject> searchObject = mSearch->QVObject();
        if (!searchObject) throw Error::MissingObject(kShowResultsSource);
        throw Error(Error::kObjectError, kShowResultsSource,
                    QStringLiteral("the ") + searchObject->Description(0) +
                        QStringLiteral(" is not configured with a result collection type"));
    }

    // A target type that is not a collection provider ends in the same missing-object error as one
    // that provides no collection.
    const auto provider = QueryInterface<IQVCollectionProvider>(targetType);
    const std::shared_ptr<IQVCollection> collection =
        provider ? provider->ProvidedCollection() : nullptr;
    if (!collection) throw Error::MissingObject(kShowResultsSource);
    mQVSectionCtl->ShowSections(collection, 1, false, false);
}

// Called from a Qt resize event, so errors are reported to the user instead of thrown.
void CollectionsResultsCtl::Resized() {
    try {
        // Before Initialize there is no log to write to.
        if (mFramework) {
            mFramework->Log(EventLogLine(QStringLiteral("CollectionsResultsCtl"),
                                         QStringLiteral("UserControl_Resize"),
                                         QStringLiteral("Control Resized")));
        }
        if (mQVSectionCtl && mWidget) {
            if (QWidget* const list = mQVSectionCtl->Widget()) list->setGeometry(mWidget->rect());
        }
    } catch (const Error& error) {
        ReportError(error, QStringLiteral("Error Resizing"), mFramework.get());
    }
}

void CollectionsResultsCtl::ReleaseFromEngine() noexcept {
    // No engine of this library has the property: the step is skipped for them, and it never
    // makes termination fail.
    try {
        const std::shared_ptr<IQVSearchEngine> engine = mSearch->Engine();
        const std::shared_ptr<IQVUnknown> object = engine ? engine->Object() : nullptr;
        // Only engine objects that are QObjects can carry the property; the others are skipped.
        QObject* const lateBound = dynamic_cast<QObject*>(object.get());
        if (lateBound && HasProperty(*lateBound, kEngineProperty)) {
            // The property is set to a null QObject pointer, so the engine no longer refers to
            // this control.
            lateBound->setProperty(kEngineProperty, QVariant::fromValue<QObject*>(nullptr));
        }
    } catch (...) {
    }
}

void CollectionsResultsCtl::Terminate() {
    // Runs while mSearch is still set, since the release goes through its engine.
    if (mSearch) ReleaseFromEngine();
    if (mQVSectionCtl) {
        // The list goes with the section control: nothing of the host stays in the window.
        if (QWidget* const list = mQVSectionCtl->Widget();
            list && list->parent() == mWidget.data()) {
            delete list;
        }
        mQVSectionCtl.reset();
    }
    // The references are dropped after the list, so Terminate can run again later, as the
    // destructor does, and finds nothing left to do.
    mSearch.reset();
    mFirst.reset();
    mObjectDisplay.reset();
    mFramework.reset();
}

}  // namespace qvsearch
