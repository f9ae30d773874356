/*
 * Main window of a notebook session: a picker of stored searches, a scrolled form built from the
 * picked search's sections and field controls, the results control below it, and a row of buttons.
 * Switching searches saves the changed criteria, tears the form down (ClearForm) and builds the
 * next one (BuildForm). A search runs on SearchRunner's thread while SearchProgress keeps the
 * other buttons off; SearchEnded then lists the new hits and refreshes the status bar. A sort in
 * the hit list model reuses the same progress state through SortChanged, and section locks held by
 * the field control site are released on every save and teardown.
 */
#include "host/gui/SearchWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>

#include "host/gui/FieldControls.h"
#include "host/gui/FocusFrame.h"
#include "host/gui/HitListModel.h"
#include "host/gui/HostResultsList.h"
#include "host/gui/SavedResultsDialog.h"
#include "host/gui/SearchProgress.h"
#include "host/gui/WindowSettings.h"
#include "host/model/ComponentLibrary.h"
#include "host/model/CriteriaWordCheck.h"
#include "host/model/FieldControlSite.h"
#include "host/model/Framework.h"
#include "host/model/HitList.h"
#include "host/model/HitListSearch.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SavedResults.h"
#include "host/model/SearchFormEditor.h"
#include "host/model/SectionWords.h"
#include "host/model/SessionJoinType.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVHostModel.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {

namespace {

// Twips to pixels, rounded to the nearest: 1440 twips make an inch and the 720 is half of 1440. At
// 96 dpi, 100 twips give (9600 + 720) / 1440 = 7 pixels, where 6.67 would truncate to 6.
int Pixels(int32_t twips, int dpi) { return static_cast<int>((twips * dpi + 720) / 1440); }

// Gives a control's window the size its sizing answers ask for (in twips).
void ApplySize(IQVFieldCtl& control) {
    QWidget* widget = nullptr;
    // A control with no window, or whose window is null, is left as it is.
    if (auto* window = QueryInterface<IQVControl>(&control)) widget = window->Widget();
    if (!widget) return;
    if (auto* sizing = QueryInterface<IQVSizingFieldCtl>(&control)) {
        widget->setFixedSize(Pixels(sizing->PreferredWidth(), widget->logicalDpiX()),
                             Pixels(sizing->PreferredHeight(), widget->logicalDpiY()));
    } else {
        // Its design width, and the height its children take (a control may be designed
        // taller than what it shows).
        widget->setMinimumWidth(widget->width());
        // childrenRect().bottom() + 1 is the height down to the lowest child's edge; the floor of
        // 1 keeps a control with no children from getting zero height. The minimum width keeps the
        // layout from squeezing it below its current width.
        widget->setFixedHeight(std::max(1, widget->childrenRect().bottom() + 1));
    }
}

// The section whose cell control edits; nothing for a control without one.
std::optional<int32_t> SectionOf(IQVFieldCtl& control) {
    // Only a HostSectionCell knows its section key; another cell type, or no cell, counts as no
    // section, and the per-section loops below skip such controls.
    const auto cell = std::dynamic_pointer_cast<HostSectionCell>(control.SectionCell());
    if (!cell) return std::nullopt;
    return cell->SectionKey();
}

}  // namespace

// The object display of the results list: a picked hit's collection shows in the status bar.
// Picking changes no count, so nothing is read again.
class SearchWindow::Display : public IQVObjectDisplay {
public:
    // Holds a raw pointer; the window's destructor calls Detach, after which a late
    // SelectionChanged from the results control reaches no window.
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
    // The caption names the user's login and the session, "(unnamed)" when the session's name is
    // empty.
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
    // Each entry's item data is the search's key; ShowSearch, the activated handler and findData
    // all look searches up by it.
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
    mListLabel->setObjectName(QStringLiteral("mListLabel"));
    // A long search title wraps rather than widen the window.
    mListLabel->setWordWrap(true);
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
    // Extra height is shared 2 to 3 between form and results; the initial 360/300 split is
    // replaced by RestoreLayout when a stored state exists.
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
    // Escape acts only while Cancel is enabled, which SearchProgress limits to a running search or
    // sort.
    mCancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    mSaveButton = button("mSaveButton", QStringLiteral("Save &Results"));
    QPushButton* const exportButton = button("mExportButton", QStringLiteral("&Export..."));
    mPropertiesButton = button("mPropertiesButton", QStringLiteral("&Properties..."));
    mDomainButton = button("mDomainButton", QStringLiteral("Collection &Types..."));
    mSavedButton = button("mSavedButton", QStringLiteral("Sa&ved Results..."));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setCentralWidget(central);
    new FocusFrame(this);

    mHitCount = new QLabel(this);
    mHitCount->setObjectName(QStringLiteral("mHitCount"));
    // Permanent: messages (a saved collection, a picked hit) show beside the count, not over it.
    statusBar()->addPermanentWidget(mHitCount);

    mSearchButton->setDefault(true);
    // The runner borrows the notebook's framework; the destructor resets mRunner first, so the
    // framework outlives it.
    mRunner = std::make_unique<SearchRunner>(notebook.GetFramework());
    // Widgets turned off while a search or sort runs; the Export button is not among them.
    mProgress = new SearchProgress(
        *statusBar(), *mCancelButton,
        {mSearchButton, mSearchPicker, mSaveButton, mPropertiesButton, mDomainButton, mSavedButton},
        this);
    connect(mSearchButton, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(mCancelButton, &QPushButton::clicked, this, [this] { CancelSearch(); });
    // The export button triggers an action named mExportAction found among the window's children;
    // with no such action the click does nothing.
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (auto* action = findChild<QAction*>(QStringLiteral("mExportAction"))) action->trigger();
    });
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    // Return in a criterion runs the search (a combo box's open list takes its own Return).
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), mFormArea);
        // Return runs a search only while focus is inside the form area, not in the results list
        // or on the buttons.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { StartSearch(); });
    }
    connect(mSaveButton, &QPushButton::clicked, this, [this] { SaveResults(); });
    connect(mPropertiesButton, &QPushButton::clicked, this, [this] { EngineProperties(); });
    connect(mDomainButton, &QPushButton::clicked, this, [this] { DomainProperties(); });
    connect(mSavedButton, &QPushButton::clicked, this, [this] { ShowSavedResults(); });
    // activated fires only on a user's pick, so ShowSearch's own setCurrentIndex calls do not
    // re-enter it.
    connect(mSearchPicker, &QComboBox::activated, this,
            [this](int index) { ShowSearch(mSearchPicker->itemData(index).toInt()); });
    mSite->onSizeChanged = [this] {
        // Any control's size change re-sizes every control of the form.
        for (const auto& control : mControls) ApplySize(*control);
    };
    // The control that asked for the lock is still in its change: its cells are given again
    // once the change is over.
    mSite->onReloaded = [this](int32_t sectionKey, const QString& savedBy) {
        // Deferred with a zero timer, so ShowReloaded runs from the event loop, after the
        // control's change has returned.
        QTimer::singleShot(
            0, this, [this, sectionKey, savedBy] { ShowReloaded(sectionKey, savedBy, true); });
    };
    resize(900, 760);
    // At least the central widget's hint, the button row's width plus 24 pixels, and 28 lines of
    // text high.
    setMinimumSize(centralWidget()->minimumSizeHint().expandedTo(
        QSize(buttons->minimumSize().width() + 24, 28 * fontMetrics().height())));
    mSplitter = splitter;
    // After the default resize, so a stored geometry and splitter state win.
    RestoreLayout();
    // With no stored searches the form stays empty and mSearch null.
    if (mSearchPicker->count() > 0) ShowSearch(mSearchPicker->itemData(0).toInt());
    UpdateStatus();
}

SearchWindow::~SearchWindow() {
    // The runner goes first: its destructor cancels and waits, so no done callback can reach a
    // half-destroyed window. Detach then stops selection calls before ClearForm drops the results
    // control.
    mRunner.reset();
    mDisplay->Detach();
    ClearForm();
}

// Logs the title with the error's full text and shows "Sorry, " plus its description, ending it
// with a period when it has none: "Disk full" becomes "Sorry, Disk full.".
void SearchWindow::Report(const Error& error, const QString& title) {
    QString description = error.Description();
    if (!description.endsWith(QLatin1Char('.'))) description += QLatin1Char('.');
    Framework& framework = mNotebook.GetFramework();
    framework.Log(QStringLiteral("%1: %2").arg(title, error.ToString()));
    framework.MessageBox(QStringLiteral("Sorry, ") + description, title, kMessageExclamation);
}

bool SearchWindow::ShowSearch(int32_t key) {
    // Picking the search already shown does nothing and counts as success, which also skips the
    // save.
    if (mSearch && mSearch->Key() == key) return true;
    try {
        SaveCriteria();
    } catch (const Error& error) {
        // The form stays, with what the user changed, so that nothing is lost.
        Report(error, QStringLiteral("Error Saving the Criteria"));
        // The user has already moved the picker, so it is put back on the entry of the search
        // still shown.
        if (mSearch) mSearchPicker->setCurrentIndex(mSearchPicker->findData(mSearch->Key()));
        return false;
    }
    // The old form and search go before the new one is read, so a failure leaves no search rather
    // than a mix of both.
    ClearForm();
    mSearch.reset();
    try {
        mSearch = mNotebook.SearchByKey(key);
        const int index = mSearchPicker->findData(key);
        if (index >= 0) mSearchPicker->setCurrentIndex(index);
        BuildForm();
        // The session's hits stay listed under the new form, as the status bar counts them
        // (and the caption says which search found them).
        ShowHits();
        UpdateStatus();
        return true;
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Opening the Search"));
        // BuildForm may have built part of the form before failing, so it is torn down again.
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
    // The engine lists the hits of every section together, and only the first section's join
    // type decides how they meet the previous hits: the form says so and shows that list alone.
    auto* combine = new QLabel(QStringLiteral("Lists the hits of any section below; the first "
                                              "section's choice says how they meet the previous "
                                              "hits."),
                               form);
    combine->setObjectName(QStringLiteral("mCombineLabel"));
    combine->setWordWrap(true);
    formLayout->addWidget(combine);
    // The join type control of every section after the first is made but hidden; it stays in
    // mControls, so it is still validated and terminated.
    const QString joinControl = FullClassName(QStringLiteral("JoinTypeCtl"));
    // The form outlives the loop only if it is held.
    const std::shared_ptr<HostForm> hostForm = mSearch->HostFormNow();
    bool first = true;
    for (const std::shared_ptr<HostSection>& section : hostForm->Sections()) {
        auto* box = new QGroupBox(section->Name(), form);
        // The object name lets RefreshEditability find the box by section key; qvSectionName keeps
        // the bare name, since the title gets a lock suffix.
        box->setObjectName(QStringLiteral("section%1").arg(section->Key()));
        box->setProperty("qvSectionName", section->Name());
        auto* boxLayout = new QVBoxLayout(box);
        for (const std::shared_ptr<HostFieldDef>& field : section->HostType()->Fields()) {
            std::shared_ptr<IQVFieldCtl> control = FieldControls::Create(
                framework.Library(), section->CellByFieldKey(field->Key()), mSite);
            // A field for which no control is made is skipped; every control made, windowed or
            // not, goes into mControls.
            if (!control) continue;
            if (auto* window = QueryInterface<IQVControl>(control.get())) {
                if (QWidget* widget = window->Widget()) {
                    boxLayout->addWidget(widget, 0, Qt::AlignLeft);
                    ApplySize(*control);
                    widget->setVisible(first ||
                                       FieldControls::ControlClassOf(*field) != joinControl);
                }
            }
            mControls.push_back(std::move(control));
        }
        formLayout->addWidget(box);
        first = false;
    }
    formLayout->addStretch(1);
    mFormArea->setWidget(form);

    // An engine with a result type gets the component's CollectionsResultsCtl; any other gets
    // HostResultsList, which lists the session's hit list.
    if (mSearch->HasResultType()) {
        mResults = framework.Library().Create<IQVResultsCtl>(
            FullClassName(QStringLiteral("CollectionsResultsCtl")), "IQVResultsCtl");
    } else {
        mResults = std::make_shared<HostResultsList>();
    }
    mResults->Initialize(nullptr, mDisplay, mNotebook.SharedFramework(), mSearch);
    if (auto* window = QueryInterface<IQVControl>(mResults.get())) {
        if (QWidget* widget = window->Widget()) mResultsLayout->addWidget(widget);
    }

    // Collection Types is on only when the form has a field of the CTypeDomainField class.
    mDomainButton->setEnabled(DomainField() != nullptr);
    // After the results control exists, so its hit list model, if any, gets a sort listener.
    ListenToSorts();
    RefreshEditability();
}

HitListModel* SearchWindow::ListModel() const {
    // Found by object name among all the window's children; null when the results control made no
    // such view or its model is not a HitListModel.
    auto* const list = findChild<QTableView*>(QStringLiteral("mHitListView"));
    return list ? dynamic_cast<HitListModel*>(list->model()) : nullptr;
}

void SearchWindow::ListenToSorts() {
    HitListModel* const model = ListModel();
    // A model is listened to once; a new results control brings a new model, which gets its own
    // listener.
    if (!model || model == mListenedModel) return;
    mListenedModel = model;
    // The model goes with the results list, before the window.
    model->AddSortListener([this](HitListModel::SortEvent event) { SortChanged(event); });
}

void SearchWindow::SortChanged(HitListModel::SortEvent event) {
    // kStarted starts the progress and returns; kSorted, kFailed and kCancelled fall through to
    // end it; kRefused and kChanged change nothing here.
    switch (event) {
        case HitListModel::SortEvent::kStarted:
            // As a search does: Search and the rest refuse clicks, Cancel stops it, and a busy
            // cursor and the progress bar show after a moment.
            mProgress->Begin();
            statusBar()->showMessage(QStringLiteral("Sorting the hits..."));
            return;
        case HitListModel::SortEvent::kSorted:
        case HitListModel::SortEvent::kFailed:
            break;
        case HitListModel::SortEvent::kCancelled:
            statusBar()->showMessage(
                QStringLiteral("The sort was cancelled; the hits are listed as before."));
            break;
        case HitListModel::SortEvent::kRefused:
        case HitListModel::SortEvent::kChanged:
            return;
    }
    // While a search runs the progress belongs to it, and when nothing started it there is nothing
    // to end.
    if (Searching() || !mProgress->Active()) return;
    mProgress->End();
    // The cancel message stays; any other end clears "Sorting the hits...".
    if (event != HitListModel::SortEvent::kCancelled) statusBar()->clearMessage();
    UpdateStatus();
    mDomainButton->setEnabled(DomainField() != nullptr);
}

bool SearchWindow::Sorting() const {
    const HitListModel* const model = ListModel();
    return model && model->Sorting();
}

void SearchWindow::ClearForm() noexcept {
    // Controls are terminated before their widgets are deleted below.
    for (const std::shared_ptr<IQVFieldCtl>& control : mControls) {
        try {
            control->Terminate();
        } catch (const Error&) {
            // A control that cannot let go is dropped all the same.
        }
    }
    mControls.clear();
    mResults.reset();
    // takeWidget gives the form back to the window without deleting it, so it is deleted here; a
    // null widget is fine to delete.
    if (mFormArea) delete mFormArea->takeWidget();
    while (mResultsLayout && mResultsLayout->count() > 0) {
        QLayoutItem* item = mResultsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Locks are released last, after every control has let go.
    mSite->ReleaseLocks();
}

void SearchWindow::SaveCriteria() {
    if (!mSearch) return;
    // nullopt validates changed controls of every section before the changed cells are written.
    ValidateChanged(std::nullopt);
    SearchFormEditor editor(mNotebook.GetFramework());
    editor.SaveChangedCells(*mSearch);
    mSite->ReleaseLocks();
    // A save takes the lock of a cell whose control asks for none (the join list): it goes too.
    editor.ReleaseFormLocks(*mSearch);
}

bool SearchWindow::StartSearch() {
    // Refused without a search and while a search or a sort runs.
    if (!mSearch || Searching() || Sorting()) return false;
    try {
        // Unchanged sections first take criteria stored since they were shown, so the save below
        // writes only the user's changes.
        ReloadNewerCriteria();
        SaveCriteria();
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Searching"));
        UpdateStatus();
        return false;
    }
    // Cleared so that RunSearch waits for this search's outcome, not a previous one.
    mLastOutcome.reset();
    mProgress->Begin();
    statusBar()->showMessage(QStringLiteral("Searching..."));
    std::optional<int32_t> joinType;
    try {
        joinType = SessionJoinType::Read(*mSearch);
    } catch (const Error& error) {
        // No search was started, so the progress is ended before the report.
        mProgress->End();
        Report(error, QStringLiteral("Error Searching"));
        return false;
    }
    // The hits shown are about to be replaced: sorting them is refused until they are.
    if (HitListModel* const model = ListModel()) model->SetSortAllowed(false);
    mRunner->Start(mSearch->Key(), joinType,
                   [this](const SearchRunner::Result& result) { SearchEnded(result); });
    return true;
}

// Blocking form of StartSearch: the event loop runs until the done callback ends the search; true
// only when it ended as found.
bool SearchWindow::RunSearch() {
    if (!StartSearch()) return false;
    while (Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return mLastOutcome == SearchRunner::Outcome::kFound;
}

void SearchWindow::CancelSearch() {
    // A running sort is cancelled; a running search is cancelled too when there is one.
    if (HitListModel* const model = ListModel(); model && model->Sorting()) {
        statusBar()->showMessage(QStringLiteral("Cancelling the sort..."));
        model->CancelSort();
    }
    if (!Searching()) return;
    statusBar()->showMessage(QStringLiteral("Cancelling the search..."));
    mRunner->Cancel();
}

bool SearchWindow::Searching() const { return mRunner && mRunner->Running(); }

void SearchWindow::SearchEnded(const SearchRunner::Result& result) {
    // The progress ends and sorting is allowed again before the outcome is handled, on every
    // outcome.
    mProgress->End();
    if (HitListModel* const model = ListModel()) model->SetSortAllowed(true);
    mLastOutcome = result.outcome;
    statusBar()->clearMessage();
    std::optional<HitList::Counts> listed;
    switch (result.outcome) {
        case SearchRunner::Outcome::kFound:
            try {
                // The list takes the size the search's write told instead of counting again.
                if (result.written) mNotebook.HostDatabase().KeepWrittenHits(*result.written);
                ShowHits();
                // The list has just counted the hits: the status bar says what it lists.
                if (const HitListModel* const model = ListModel(); model && model->Collection()) {
                    listed = model->ShownCounts();
                }
                WarnOfUnmatchedWords();
            } catch (const Error& error) {
                Report(error, QStringLiteral("Error Searching"));
            }
            // Never left for a later list, which would take it for its own.
            mNotebook.HostDatabase().TakeWrittenHits(mNotebook.Session().Key());
            break;
        case SearchRunner::Outcome::kCancelled:
            statusBar()->showMessage(
                QStringLiteral("The search was cancelled; the hits of before are listed."));
            break;
        case SearchRunner::Outcome::kFailed:
            // The runner sets the error on every failed result.
            Report(*result.error, QStringLiteral("Error Searching"));
            break;
    }
    UpdateStatus(listed);
    mDomainButton->setEnabled(DomainField() != nullptr);
}

void SearchWindow::ShowHits() {
    if (!mResults) return;
    // The results control must offer IQVShowResults; the empty node list means "list the session's
    // hit list as it is now".
    const auto control = QueryInterface<IQVShowResults>(mResults->Object());
    if (!control) throw Error::MissingObject(QStringLiteral("SearchWindow::ShowHits"));
    control->ShowResults(XmlNodeList{});
    if (auto* list = findChild<QTableView*>(QStringLiteral("mHitListView"))) {
        // Alt+L now goes to the table view when the results control made one.
        mListLabel->setBuddy(list);
    }
    ListenToSorts();
}

// Returns the new collection's key, or 0 when nothing was saved: no search, the same hits saved
// already, or an error.
int32_t SearchWindow::SaveResults() {
    if (!mSearch) return 0;
    Framework& framework = mNotebook.GetFramework();
    try {
        SavedResults saved(framework);
        if (const std::optional<SavedResults::Entry> same = saved.SameAsHits()) {
            framework.MessageBox(
                QStringLiteral("These hits are saved already, as the collection \"%1\" (key %2, "
                               "saved %3); they were not saved again.")
                    .arg(same->name)
                    .arg(same->collectionKey)
                    .arg(same->savedUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                QStringLiteral("Save Results"), kMessageInformation);
            return 0;
        }
        // Saved under the search that found the hits, which need not be the one shown.
        const int32_t key = mNotebook.SaveResults(*SavingSearch());
        const std::optional<SavedResults::Entry> entry = saved.Find(key);
        // Counts use English grouping; when Find returns no entry the text says 0 hits and the
        // name "Search Results".
        QString text = QStringLiteral("%1 hits were saved as the collection \"%2\" (key %3).")
                           .arg(QLocale(QLocale::English)
                                    .toString(static_cast<qlonglong>(entry ? entry->hits : 0)),
                                entry ? entry->name : QStringLiteral("Search Results"))
                           .arg(key);
        if (entry && !entry->search.isEmpty()) {
            text += QStringLiteral(" They were found by %1.").arg(SavedResults::SearchText(*entry));
        }
        // The message stays for 10 seconds, beside the permanent hit count.
        statusBar()->showMessage(text, 10000);
        framework.MessageBox(text, QStringLiteral("Search Results Saved"), kMessageInformation);
        return key;
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Saving Search Results"));
        return 0;
    }
}

std::shared_ptr<HostSearch> SearchWindow::SavingSearch() {
    const std::optional<HitListSearch::Record> found =
        HitListSearch(mNotebook.HostDatabase()).OfSession(mNotebook.Session().Key());
    // Without a record of the session's hits, or with an empty title, the shown search is used.
    if (!found || found->title.isEmpty()) return mSearch;
    return mNotebook.SearchByKey(found->searchKey);
}

void SearchWindow::ShowSavedResults() {
    try {
        SavedResultsDialog dialog(SavedResults(mNotebook.GetFramework()).List(), this);
        // Only an accepted dialog with a picked key loads anything.
        if (dialog.exec() == QDialog::Accepted && dialog.Picked())
            LoadSavedResults(*dialog.Picked());
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Listing Saved Results"));
    }
}

bool SearchWindow::LoadSavedResults(int32_t collectionKey) {
    try {
        // Load returns the number of hits it made the session's.
        const int64_t hits = SavedResults(mNotebook.GetFramework()).Load(collectionKey);
        ShowHits();
        UpdateStatus();
        statusBar()->showMessage(
            QStringLiteral("Loaded the %1 saved hits of the collection %2.")
                .arg(QLocale(QLocale::English).toString(static_cast<qlonglong>(hits)))
                .arg(collectionKey),
            10000);
        return true;
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Loading Saved Results"));
        // Refreshed on failure too, so the count shows what the hit list holds now.
        UpdateStatus();
        return false;
    }
}

void SearchWindow::WarnOfUnmatchedWords() {
    const QStringList warnings = CriteriaWordCheck(mNotebook.GetFramework()).Warnings(*mSearch);
    if (warnings.isEmpty()) return;
    // Two warnings "a" and "b" give "Note: a; b."; with no timeout it shows until the next status
    // message.
    QString text =
        QStringLiteral("Note: ") + warnings.join(QStringLiteral("; ")) + QLatin1Char('.');
    statusBar()->showMessage(text);
}

void SearchWindow::ValidateChanged(std::optional<int32_t> sectionKey) {
    for (const std::shared_ptr<IQVFieldCtl>& control : mControls) {
        // With a section key only that section's controls are validated; nullopt validates every
        // section.
        if (sectionKey && SectionOf(*control) != sectionKey) continue;
        // A control that shows what its cell holds has nothing to write: validating it anyway
        // would store what a criterion that is off shows ("is") over the stored nothing, and
        // save (and lock) every section of the form.
        if (!control->Saved()) control->Validate();
    }
}

void SearchWindow::ReloadControls(int32_t sectionKey) {
    for (const std::shared_ptr<IQVFieldCtl>& control : mControls) {
        if (SectionOf(*control) != sectionKey) continue;
        // Giving a control its own cell again makes it show what the cell holds now; its size is
        // applied again since the content may differ.
        control->SetSectionCell(control->SectionCell());
        ApplySize(*control);
    }
}

void SearchWindow::ReloadNewerCriteria() {
    // The sections the window shows unchanged; a section with a change of its own is left to
    // the save, which refuses to overwrite newer criteria and says so.
    std::map<int32_t, std::shared_ptr<HostSection>> unchanged;
    std::set<int32_t> changed;
    for (const std::shared_ptr<IQVFieldCtl>& control : mControls) {
        const std::optional<int32_t> key = SectionOf(*control);
        if (!key) continue;
        // A section counts as changed when any one of its controls is unsaved.
        if (!control->Saved()) changed.insert(*key);
        if (const std::shared_ptr<IQVHostSectionCell> cell = control->SectionCell()) {
            if (auto section = std::dynamic_pointer_cast<HostSection>(cell->Section())) {
                // emplace keeps the section of the first control seen for each key.
                unchanged.emplace(*key, std::move(section));
            }
        }
    }
    for (const auto& [key, section] : unchanged) {
        if (changed.count(key) != 0) continue;
        // A value comes back only when the stored criteria are newer than those shown; it goes to
        // SectionWords::Action for the text naming who saved them.
        const std::optional<int32_t> stored = section->NewerStoredCriteria();
        if (!stored) continue;
        section->ReloadCriteria();
        ShowReloaded(key, SectionWords(mNotebook.HostDatabase()).Action(*stored), false);
    }
}

// changing is true when a control was in the middle of a change (the site's reload), false for a
// reload before a search.
void SearchWindow::ShowReloaded(int32_t sectionKey, const QString& savedBy, bool changing) {
    try {
        ReloadControls(sectionKey);
        mNotebook.GetFramework().MessageBox(
            QStringLiteral("The criteria of %1 were saved by %2 after this window showed them. "
                           "They are shown as stored now; %3")
                .arg(SectionWords(mNotebook.HostDatabase()).Section(sectionKey), savedBy,
                     changing ? QStringLiteral("please make your change again.")
                              : QStringLiteral("the search uses them.")),
            QStringLiteral("Criteria Loaded Again"), kMessageInformation);
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Loading the Criteria"));
    }
}

void SearchWindow::RefreshEditability() {
    if (!mSearch) return;
    // One cell per section is enough to ask the site whether that section is editable.
    std::map<int32_t, std::shared_ptr<IQVHostSectionCell>> cells;  // one cell of each section
    for (const std::shared_ptr<IQVFieldCtl>& control : mControls) {
        if (const std::optional<int32_t> key = SectionOf(*control))
            cells.emplace(*key, control->SectionCell());
    }
    Framework& framework = mNotebook.GetFramework();
    for (const auto& [key, cell] : cells) {
        auto* box = findChild<QGroupBox*>(QStringLiteral("section%1").arg(key));
        if (!box) continue;
        const bool editable = mSite->IsEditable(cell);
        QString title = box->property("qvSectionName").toString();
        if (!editable) {
            const std::optional<int32_t> holder = framework.Locks().Holder(key);
            // The title says who holds the lock: another window of the same session, the holder
            // SectionWords names, or "another session" when there is no holder.
            title +=
                holder == framework.HostSessionObject().Key()
                    ? QStringLiteral(" (being edited in another window of your session)")
                    : QStringLiteral(" (being edited by %1)")
                          .arg(holder
                                   ? SectionWords(mNotebook.HostDatabase()).SessionHolder(*holder)
                                   : QStringLiteral("another session"));
        }
        box->setTitle(title);
        const QVariant shown = box->property("qvEditable");
        box->setProperty("qvEditable", editable);
        // qvEditable remembers the last state: the first pass, or an unchanged state, reloads
        // nothing; only a flip validates and reloads that section's controls.
        if (!shown.isValid() || shown.toBool() == editable) continue;
        // What the user chose in a list that needs no lock stays through the reload.
        ValidateChanged(key);
        ReloadControls(key);
    }
}

void SearchWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only when the window becomes active, so locks taken or released elsewhere show when the user
    // comes back.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    try {
        RefreshEditability();
    } catch (const Error& error) {
        // Errors here are logged, not shown in a message box.
        mNotebook.GetFramework().Log(QStringLiteral("Showing who edits the sections failed: ") +
                                     error.ToString());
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

// The first field of the CTypeDomainField class in any section, or null.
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
            // Nothing happens when the field has no component.
            if (const std::shared_ptr<IQVField> component = field->Tag()) component->Properties();
        }
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Setting Collection Search Engine Properties"));
    }
}

QString SearchWindow::StatusText() const { return mHitCount->text(); }

QString SearchWindow::ListCaption() const { return mListLabel->text(); }

// The quoted title, " (version n)" when a version is recorded, then the search's local date as
// yyyy-MM-dd and time as HH:mm; empty when no search is recorded for the session's hits.
QString SearchWindow::FoundBy() {
    const std::optional<HitListSearch::Record> found =
        HitListSearch(mNotebook.HostDatabase()).OfSession(mNotebook.Session().Key());
    if (!found || found->title.isEmpty()) return QString();
    QString text = QLatin1Char('"') + found->title + QLatin1Char('"');
    if (found->version) text += QStringLiteral(" (version %1)").arg(*found->version);
    const QDateTime searched = found->searchedUtc.toLocalTime();
    text += QStringLiteral(" on %1 at %2")
                .arg(searched.toString(QStringLiteral("yyyy-MM-dd")),
                     searched.toString(QStringLiteral("HH:mm")));
    return text;
}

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

void SearchWindow::UpdateStatus(const std::optional<HitList::Counts>& known) {
    try {
        // Known counts skip a count of the hit list.
        const HitList::Counts counts = known ? *known : HitList(mNotebook.GetFramework()).Count();
        const QLocale locale(QLocale::English);
        const bool sections = counts.sectionHits > 0;
        const int64_t listed = counts.Listed();
        // "section" when there are any section hits, else "collection", with "s" unless exactly
        // one: 1 gives "1 collection", 1234 gives "1,234 sections".
        mHitCount->setText(QStringLiteral("%1 %2%3").arg(
            locale.toString(static_cast<qlonglong>(listed)),
            sections ? QStringLiteral("section") : QStringLiteral("collection"),
            listed == 1 ? QString() : QStringLiteral("s")));
        // Saving needs both some hits and a shown search.
        mSaveButton->setEnabled(listed > 0 && mSearch);
        // Hits stay listed when the user turns to another search: the caption says whose they
        // are. A mnemonic's ampersand in a title is a plain one.
        const QString foundBy = listed > 0 ? FoundBy() : QString();
        mListLabel->setText(foundBy.isEmpty() ? QStringLiteral("Hit &list:")
                                              : QStringLiteral("Hit &list, found by %1:")
                                                    .arg(QString(foundBy).replace(
                                                        QLatin1Char('&'), QStringLiteral("&&"))));
    } catch (const Error& error) {
        // The count label shows the error in place of the count.
        mHitCount->setText(QStringLiteral("Sorry, ") + error.Description());
    }
}

void SearchWindow::RestoreLayout() {
    const std::unique_ptr<QSettings> settings = WindowSettings::Open();
    // A missing value gives an empty byte array, which restoreGeometry and restoreState refuse,
    // leaving the defaults.
    restoreGeometry(settings->value(QStringLiteral("window/geometry")).toByteArray());
    mSplitter->restoreState(settings->value(QStringLiteral("window/splitter")).toByteArray());
}

void SearchWindow::SaveLayout() const {
    const std::unique_ptr<QSettings> settings = WindowSettings::Open();
    settings->setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings->setValue(QStringLiteral("window/splitter"), mSplitter->saveState());
}

void SearchWindow::closeEvent(QCloseEvent* event) {
    // The layout is saved first, before a running search is waited for.
    SaveLayout();
    if (Searching()) {
        // Cancels and waits, so the runner's connection no longer writes when the criteria are
        // saved and the form torn down.
        mRunner->Cancel();
        while (Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    try {
        SaveCriteria();
    } catch (const Error& error) {
        // A failed save is reported but does not stop the close.
        Report(error, QStringLiteral("Error Saving the Criteria"));
    }
    ClearForm();
    // The close is always accepted; ClearForm has already released the section locks.
    event->accept();
}

}  // namespace qvsearch::host
