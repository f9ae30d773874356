#include "host/gui/SearchWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QSettings>
#include <QShortcut>
#include <QTableView>
#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "host/gui/FieldControls.h"
#include "host/gui/SearchProgress.h"
#include "host/gui/WindowSettings.h"
#include "host/model/ComponentLibrary.h"
#include "host/model/FieldControlSite.h"
#include "host/model/Framework.h"
#include "host/model/HitList.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormEditor.h"
#include "host/model/SessionJoinType.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVHostModel.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {

namespace {

int Pixels(int32_t twips, int dpi) { return static_cast<int>((twips * dpi + 720) / 1440); }

// Gives a control's window the size its sizing answers ask for (in twips).
void ApplySize(IQVFieldCtl& control) {
    QWidget* widget = nullptr;
    if (auto* window = QueryInterface<IQVControl>(&control)) widget = window->Widget();
    if (!widget) return;
    if (auto* sizing = QueryInterface<IQVSizingFieldCtl>(&control)) {
        widget->setFixedSize(Pixels(sizing->PreferredWidth(), widget->logicalDpiX()),
                             Pixels(sizing->PreferredHeight(), widget->logicalDpiY()));
    } else {
        // Its design width, and the height its children take (a control may be designed
        // taller than what it shows).
        widget->setMinimumWidth(widget->width());
        widget->setFixedHeight(std::max(1, widget->childrenRect().bottom() + 1));
    }
}

}  // namespace

// The object display of the results list: a picked hit's collection shows in the status bar.
// Picking changes no count, so nothing is read again.
class SearchWindow::Display : public IQVObjectDisplay {
public:
    explicit Display(SearchWindow& window) : mWindow(&window) {}
    QString TypeName() const override { return QStringLiteral("SearchWindowDisplay"); }
    void SelectionChanged() override {
        if (mWindow) mWindow->ShowSelection();
    }
    void Detach() { mWindow = nullptr; }

private:
    SearchWindow* mWindow;
};

SearchWindow::SearchWindow(Notebook& notebook, QWidget* parent)
    : QMainWindow(parent),
      mNotebook(notebook),
      mSite(std::make_shared<FieldControlSite>(notebook.SharedFramework())),
      mDisplay(std::make_shared<Display>(*this)) {
    setObjectName(QStringLiteral("SearchWindow"));
    setWindowTitle(QStringLiteral("qvsearch - %1, session %2")
                       .arg(notebook.User().login, notebook.Session().Name().isEmpty()
                                                       ? QStringLiteral("(unnamed)")
                                                       : notebook.Session().Name()));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* pickerRow = new QHBoxLayout;
    auto* pickerLabel = new QLabel(QStringLiteral("Searc&h:"), central);
    pickerRow->addWidget(pickerLabel);
    mSearchPicker = new QComboBox(central);
    pickerLabel->setBuddy(mSearchPicker);
    mSearchPicker->setObjectName(QStringLiteral("mSearchPicker"));
    for (const Notebook::SearchSummary& search : notebook.Searches()) {
        mSearchPicker->addItem(search.title, search.key);
    }
    pickerRow->addWidget(mSearchPicker, 1);
    layout->addLayout(pickerRow);

    auto* splitter = new QSplitter(Qt::Vertical, central);
    mFormArea = new QScrollArea(splitter);
    mFormArea->setObjectName(QStringLiteral("mFormArea"));
    mFormArea->setWidgetResizable(true);
    auto* resultsBox = new QWidget(splitter);
    auto* resultsColumn = new QVBoxLayout(resultsBox);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    mListLabel = new QLabel(QStringLiteral("Hit &list:"), resultsBox);
    resultsColumn->addWidget(mListLabel);
    auto* resultsHolder = new QWidget(resultsBox);
    resultsHolder->setObjectName(QStringLiteral("mResultsHolder"));
    // Alt+L goes to the list once there is one (ShowHits).
    mListLabel->setBuddy(resultsHolder);
    resultsColumn->addWidget(resultsHolder, 1);
    mResultsLayout = new QVBoxLayout(resultsHolder);
    mResultsLayout->setContentsMargins(0, 0, 0, 0);
    splitter->addWidget(mFormArea);
    splitter->addWidget(resultsBox);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({360, 300});
    resultsBox->setMinimumHeight(120);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    mSearchButton = button("mSearchButton", QStringLiteral("&Search"));
    mCancelButton = button("mCancelButton", QStringLiteral("&Cancel"));
    mCancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    mSaveButton = button("mSaveButton", QStringLiteral("Save &Results"));
    QPushButton* const exportButton = button("mExportButton", QStringLiteral("&Export..."));
    mPropertiesButton = button("mPropertiesButton", QStringLiteral("&Properties..."));
    mDomainButton = button("mDomainButton", QStringLiteral("Collection &Types..."));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setCentralWidget(central);

    mHitCount = new QLabel(this);
    mHitCount->setObjectName(QStringLiteral("mHitCount"));
    // Permanent: messages (a saved collection, a picked hit) show beside the count, not over it.
    statusBar()->addPermanentWidget(mHitCount);

    mSearchButton->setDefault(true);
    mRunner = std::make_unique<SearchRunner>(notebook.GetFramework());
    mProgress = new SearchProgress(*statusBar(), *mCancelButton,
                                   {mSearchButton, mSearchPicker, mSaveButton, mPropertiesButton,
                                    mDomainButton},
                                   this);
    connect(mSearchButton, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(mCancelButton, &QPushButton::clicked, this, [this] { CancelSearch(); });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (auto* action = findChild<QAction*>(QStringLiteral("mExportAction"))) action->trigger();
    });
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    // Return in a criterion runs the search (a combo box's open list takes its own Return).
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), mFormArea);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { StartSearch(); });
    }
    connect(mSaveButton, &QPushButton::clicked, this, [this] { SaveResults(); });
    connect(mPropertiesButton, &QPushButton::clicked, this, [this] { EngineProperties(); });
    connect(mDomainButton, &QPushButton::clicked, this, [this] { DomainProperties(); });
    connect(mSearchPicker, &QComboBox::activated, this,
            [this](int index) { ShowSearch(mSearchPicker->itemData(index).toInt()); });
    mSite->onSizeChanged = [this] {
        for (const auto& control : mControls) ApplySize(*control);
    };
    resize(900, 760);
    setMinimumSize(centralWidget()->minimumSizeHint().expandedTo(
        QSize(buttons->minimumSize().width() + 24, 28 * fontMetrics().height())));
    mSplitter = splitter;
    RestoreLayout();
    if (mSearchPicker->count() > 0) ShowSearch(mSearchPicker->itemData(0).toInt());
    UpdateStatus();
}

SearchWindow::~SearchWindow() {
    mRunner.reset();
    mDisplay->Detach();
    ClearForm();
}

void SearchWindow::Report(const Error& error, const QString& title) {
    QString description = error.Description();
    if (!description.endsWith(QLatin1Char('.'))) description += QLatin1Char('.');
    Framework& framework = mNotebook.GetFramework();
    framework.Log(QStringLiteral("%1: %2").arg(title, error.ToString()));
    framework.MessageBox(QStringLiteral("Sorry, ") + description, title, kMessageExclamation);
}

bool SearchWindow::ShowSearch(int32_t key) {
    if (mSearch && mSearch->Key() == key) return true;
    try {
        SaveCriteria();
    } catch (const Error& error) {
        // The form stays, with what the user changed, so that nothing is lost.
        Report(error, QStringLiteral("Error Saving the Criteria"));
        if (mSearch) mSearchPicker->setCurrentIndex(mSearchPicker->findData(mSearch->Key()));
        return false;
    }
    ClearForm();
    mSearch.reset();
    try {
        mSearch = mNotebook.SearchByKey(key);
        const int index = mSearchPicker->findData(key);
        if (index >= 0) mSearchPicker->setCurrentIndex(index);
        BuildForm();
        UpdateStatus();
        return true;
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Opening the Search"));
        ClearForm();
        mSearch.reset();
        UpdateStatus();
        return false;
    }
}

void SearchWindow::BuildForm() {
    Framework& framework = mNotebook.GetFramework();
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("mForm"));
    auto* formLayout = new QVBoxLayout(form);
    // The form outlives the loop only if it is held.
    const std::shared_ptr<HostForm> hostForm = mSearch->HostFormNow();
    for (const std::shared_ptr<HostSection>& section : hostForm->Sections()) {
        auto* box = new QGroupBox(section->Name(), form);
        box->setObjectName(QStringLiteral("section%1").arg(section->Key()));
        auto* boxLayout = new QVBoxLayout(box);
        for (const std::shared_ptr<HostFieldDef>& field : section->HostType()->Fields()) {
            std::shared_ptr<IQVFieldCtl> control = FieldControls::Create(
                framework.Library(), section->CellByFieldKey(field->Key()), mSite);
            if (!control) continue;
            if (auto* window = QueryInterface<IQVControl>(control.get())) {
                if (QWidget* widget = window->Widget()) {
                    boxLayout->addWidget(widget, 0, Qt::AlignLeft);
                    ApplySize(*control);
                }
            }
            mControls.push_back(std::move(control));
        }
        formLayout->addWidget(box);
    }
    formLayout->addStretch(1);
    mFormArea->setWidget(form);

    mResults = framework.Library().Create<IQVResultsCtl>(
        FullClassName(QStringLiteral("CollectionsResultsCtl")), "IQVResultsCtl");
    mResults->Initialize(nullptr, mDisplay, mNotebook.SharedFramework(), mSearch);
    if (auto* window = QueryInterface<IQVControl>(mResults.get())) {
        if (QWidget* widget = window->Widget()) mResultsLayout->addWidget(widget);
    }

    mDomainButton->setEnabled(DomainField() != nullptr);
}

void SearchWindow::ClearForm() noexcept {
    for (const std::shared_ptr<IQVFieldCtl>& control : mControls) {
        try {
            control->Terminate();
        } catch (const Error&) {
            // A control that cannot let go is dropped all the same.
        }
    }
    mControls.clear();
    mResults.reset();
    if (mFormArea) delete mFormArea->takeWidget();
    while (mResultsLayout && mResultsLayout->count() > 0) {
        QLayoutItem* item = mResultsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    mSite->ReleaseLocks();
}

void SearchWindow::SaveCriteria() {
    if (!mSearch) return;
    for (const std::shared_ptr<IQVFieldCtl>& control : mControls) control->Validate();
    SearchFormEditor(mNotebook.GetFramework()).SaveChangedCells(*mSearch);
    mSite->ReleaseLocks();
}

bool SearchWindow::StartSearch() {
    if (!mSearch || Searching()) return false;
    try {
        SaveCriteria();
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Searching"));
        UpdateStatus();
        return false;
    }
    mLastOutcome.reset();
    mProgress->Begin();
    statusBar()->showMessage(QStringLiteral("Searching..."));
    std::optional<int32_t> joinType;
    try {
        joinType = SessionJoinType::Read(*mSearch);
    } catch (const Error& error) {
        mProgress->End();
        Report(error, QStringLiteral("Error Searching"));
        return false;
    }
    mRunner->Start(mSearch->Key(), joinType,
                   [this](const SearchRunner::Result& result) { SearchEnded(result); });
    return true;
}

bool SearchWindow::RunSearch() {
    if (!StartSearch()) return false;
    while (Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return mLastOutcome == SearchRunner::Outcome::kFound;
}

void SearchWindow::CancelSearch() {
    if (!Searching()) return;
    statusBar()->showMessage(QStringLiteral("Cancelling the search..."));
    mRunner->Cancel();
}

bool SearchWindow::Searching() const { return mRunner && mRunner->Running(); }

void SearchWindow::SearchEnded(const SearchRunner::Result& result) {
    mProgress->End();
    mLastOutcome = result.outcome;
    statusBar()->clearMessage();
    switch (result.outcome) {
        case SearchRunner::Outcome::kFound:
            try {
                ShowHits();
            } catch (const Error& error) {
                Report(error, QStringLiteral("Error Searching"));
            }
            break;
        case SearchRunner::Outcome::kCancelled:
            statusBar()->showMessage(
                QStringLiteral("The search was cancelled; the hits of before are listed."));
            break;
        case SearchRunner::Outcome::kFailed:
            Report(*result.error, QStringLiteral("Error Searching"));
            break;
    }
    UpdateStatus();
    mDomainButton->setEnabled(DomainField() != nullptr);
}

void SearchWindow::ShowHits() {
    if (!mResults) return;
    const auto control = QueryInterface<IQVShowResults>(mResults->Object());
    if (!control) throw Error::MissingObject(QStringLiteral("SearchWindow::ShowHits"));
    control->ShowResults(XmlNodeList{});
    if (auto* list = findChild<QTableView*>(QStringLiteral("mHitListView"))) {
        mListLabel->setBuddy(list);
    }
}

int32_t SearchWindow::SaveResults() {
    if (!mSearch) return 0;
    try {
        const int32_t key = mNotebook.SaveResults(*mSearch);
        statusBar()->showMessage(
            QStringLiteral("The hits were saved as the collection %1 \"Search Results\".").arg(key),
            10000);
        return key;
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Saving Search Results"));
        return 0;
    }
}

void SearchWindow::EngineProperties() {
    if (!mSearch) return;
    try {
        mSearch->Engine()->Properties();
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Setting Collection Search Engine Properties"));
    }
}

std::shared_ptr<HostFieldDef> SearchWindow::DomainField() const {
    if (!mSearch) return nullptr;
    const QString domainClass = FullClassName(QStringLiteral("CTypeDomainField"));
    // The form outlives the loop only if it is held.
    const std::shared_ptr<HostForm> form = mSearch->HostFormNow();
    for (const std::shared_ptr<HostSection>& section : form->Sections()) {
        for (const std::shared_ptr<HostFieldDef>& field : section->HostType()->Fields()) {
            if (field->ClassName() == domainClass) return field;
        }
    }
    return nullptr;
}

void SearchWindow::DomainProperties() {
    try {
        if (const std::shared_ptr<HostFieldDef> field = DomainField()) {
            if (const std::shared_ptr<IQVField> component = field->Tag()) component->Properties();
        }
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Setting Collection Search Engine Properties"));
    }
}

QString SearchWindow::StatusText() const { return mHitCount->text(); }

void SearchWindow::ShowSelection() {
    auto* picker = QueryInterface<IQVCollectionPickerCtl>(mResults.get());
    const std::shared_ptr<IQVCollection> collection =
        picker ? picker->SelectedCollection() : nullptr;
    if (collection) {
        statusBar()->showMessage(collection->Name());
    } else {
        statusBar()->clearMessage();
    }
}

void SearchWindow::UpdateStatus() {
    try {
        const HitList::Counts counts = HitList(mNotebook.GetFramework()).Count();
        const QLocale locale(QLocale::English);
        const bool sections = counts.sectionHits > 0;
        const int64_t listed = counts.Listed();
        mHitCount->setText(QStringLiteral("%1 %2%3").arg(
            locale.toString(static_cast<qlonglong>(listed)),
            sections ? QStringLiteral("section") : QStringLiteral("collection"),
            listed == 1 ? QString() : QStringLiteral("s")));
        mSaveButton->setEnabled(listed > 0 && mSearch);
    } catch (const Error& error) {
        mHitCount->setText(QStringLiteral("Sorry, ") + error.Description());
    }
}

void SearchWindow::RestoreLayout() {
    const std::unique_ptr<QSettings> settings = WindowSettings::Open();
    restoreGeometry(settings->value(QStringLiteral("window/geometry")).toByteArray());
    mSplitter->restoreState(settings->value(QStringLiteral("window/splitter")).toByteArray());
}

void SearchWindow::SaveLayout() const {
    const std::unique_ptr<QSettings> settings = WindowSettings::Open();
    settings->setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings->setValue(QStringLiteral("window/splitter"), mSplitter->saveState());
}

void SearchWindow::closeEvent(QCloseEvent* event) {
    SaveLayout();
    if (Searching()) {
        mRunner->Cancel();
        while (Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    try {
        SaveCriteria();
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Saving the Criteria"));
    }
    ClearForm();
    event->accept();
}

}  // namespace qvsearch::host
