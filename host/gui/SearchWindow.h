#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "host/gui/HitListModel.h"
#include "host/gui/SearchRunner.h"
#include "qvsearch/IQVFieldCtl.h"
#include "qvsearch/IQVResultsCtl.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;
class QVBoxLayout;

namespace qvsearch {
class Error;
}

namespace qvsearch::host {

class FieldControlSite;
class SearchProgress;
class HostFieldDef;
class HostSearch;
class Notebook;

// The reference host's main window on a notebook: a picker of the notebook's searches, the
// picked search's form with one box per section holding the editing controls of its criteria,
// Search, Save Results and the Properties of the engine and of the form's type domain, the
// results list (the component's results control) and a status bar with the hit count. Every
// change goes through the host model, as the command line's do; failures are shown as
// "Sorry, ..." message boxes through the framework. Closing the window saves edited criteria
// and gives back the section locks it holds.
class SearchWindow : public QMainWindow {
public:
    // notebook is borrowed and must outlive the window (it must have been opened with a user
    // interface that makes section controls).
    explicit SearchWindow(Notebook& notebook, QWidget* parent = nullptr);
    ~SearchWindow() override;

    // Shows the search of key (a search of the notebook); false with a message when it fails.
    bool ShowSearch(int32_t key);
    // Validates the controls, saves the changed criteria and starts the search on a thread of
    // its own (the window goes on working; Cancel stops it); false (with the message shown) when
    // it could not start.
    bool StartSearch();
    // StartSearch, then waits for its end with the window's events going on; true when it found
    // its hits, false when it could not start, failed (with the message shown) or was cancelled.
    bool RunSearch();
    // Stops the running search or sort; the previous hits stay listed as they were.
    void CancelSearch();
    bool Searching() const;
    // Whether the results list sorts its hits now (on a thread of its own, as a search runs).
    bool Sorting() const;
    // The model of the results list; null while none is shown.
    HitListModel* ListModel() const;
    // The runner of the window's searches.
    SearchRunner& Runner() const { return *mRunner; }
    // Saves the session's hits as a new collection and says so with its name and key; its key,
    // or 0 when it failed or the same hits were saved already (which the message names).
    int32_t SaveResults();
    // The "Saved Results" list (modal); the list picked there becomes the session's hits.
    void ShowSavedResults();
    // Makes the saved list of collectionKey the session's hits and lists them; false (with the
    // message shown) when it failed.
    bool LoadSavedResults(int32_t collectionKey);
    // Opens the engine's and the first type domain column's configuration dialogs.
    void EngineProperties();
    void DomainProperties();

    const std::shared_ptr<HostSearch>& Search() const { return mSearch; }
    const std::vector<std::shared_ptr<IQVFieldCtl>>& Controls() const { return mControls; }
    const std::shared_ptr<IQVResultsCtl>& ResultsControl() const { return mResults; }
    const std::shared_ptr<FieldControlSite>& Site() const { return mSite; }
    QString StatusText() const;
    // The caption above the hit list: which search found the hits, as the user reads it.
    QString ListCaption() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Coming back to the window shows again which sections another holder edits.
    void changeEvent(QEvent* event) override;

private:
    class Display;

    // The end of a search started by StartSearch, on the window's thread.
    void SearchEnded(const SearchRunner::Result& result);
    // Lists the session's hits anew.
    void ShowHits();
    // Shows the results list's sorts as searches are shown (SortChanged), once per list.
    void ListenToSorts();
    void SortChanged(HitListModel::SortEvent event);
    // The geometry and the splitter as the user left them (WindowSettings).
    void RestoreLayout();
    void SaveLayout() const;
    void BuildForm();
    void ClearForm() noexcept;
    // Validates every control and saves what changed; the locks are given back after.
    void SaveCriteria();
    // The search whose engine saves the session's hits (its level chooses the saved list's
    // type): the one that found them, or the form's when that is unknown or gone.
    std::shared_ptr<HostSearch> SavingSearch();
    // The count in the status bar and the list's caption, as the session's hit list is now:
    // counts, when given (the list's, just taken), else counted now.
    void UpdateStatus(const std::optional<HitList::Counts>& counts = std::nullopt);
    // The search that found the session's hits in words: `"Approved experiments" (version
    // 412) on 2024-06-30 at 10:15` (local time); "" when unknown.
    QString FoundBy();
    // Validates the controls (of sectionKey, or all) that show a change of their cells.
    void ValidateChanged(std::optional<int32_t> sectionKey);
    // Gives the controls of sectionKey their cells again (after the cells read the stored
    // criteria afresh, or the section's editing permission changed).
    void ReloadControls(int32_t sectionKey);
    // Shows the stored criteria of every section the window shows unchanged when they were
    // saved elsewhere after the window read them, and says so (ShowReloaded): a window that
    // never edits searches with, and shows, what is stored.
    void ReloadNewerCriteria();
    // Tells the user that the criteria of sectionKey were loaded again: asking for the lock to
    // change them (changing; FieldControlSite) or before a search.
    void ShowReloaded(int32_t sectionKey, const QString& savedBy, bool changing);
    // Names, in each section's title, who else edits it, and gives the controls of a section
    // whose permission changed their cells again: a greyed criterion always says why, and is
    // enabled once its holder lets go.
    void RefreshEditability();
    // A warning in the status bar for a state or type word that matches nothing.
    void WarnOfUnmatchedWords();
    // The collection of the hit picked in the results list, in the status bar.
    void ShowSelection();
    void Report(const Error& error, const QString& title);
    std::shared_ptr<HostFieldDef> DomainField() const;

    Notebook& mNotebook;
    std::shared_ptr<FieldControlSite> mSite;
    std::shared_ptr<Display> mDisplay;
    std::shared_ptr<HostSearch> mSearch;
    std::vector<std::shared_ptr<IQVFieldCtl>> mControls;
    std::shared_ptr<IQVResultsCtl> mResults;

    QComboBox* mSearchPicker = nullptr;
    QScrollArea* mFormArea = nullptr;
    QSplitter* mSplitter = nullptr;
    QVBoxLayout* mResultsLayout = nullptr;
    QPushButton* mSearchButton = nullptr;
    QPushButton* mSaveButton = nullptr;
    QPushButton* mPropertiesButton = nullptr;
    QPushButton* mDomainButton = nullptr;
    QPushButton* mSavedButton = nullptr;
    QLabel* mHitCount = nullptr;
    QLabel* mListLabel = nullptr;
    QPushButton* mCancelButton = nullptr;
    SearchProgress* mProgress = nullptr;
    std::optional<SearchRunner::Outcome> mLastOutcome;
    // The results list's model that tells SortChanged.
    QPointer<HitListModel> mListenedModel;
    // Declared last, so destroyed first: a running search is cancelled and waited for while
    // the rest of the window still exists.
    std::unique_ptr<SearchRunner> mRunner;
};

}  // namespace qvsearch::host
