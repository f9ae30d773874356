#pragma once

#include <QPointer>
#include <QString>
#include <QTableView>
#include <memory>
#include <vector>

#include "host/gui/HitListModel.h"
#include "qvsearch/IQVResultsCtl.h"

namespace qvsearch {
class Error;
}

namespace qvsearch::host {

class HitCollection;

// The host's section control: lists the sections of a collection in a QTableView (Widget(),
// objectName "mHitListView") over a HitListModel. It lists the collections the host's types
// provide, the session's hits (HitCollection), a page at a time. The current row is the
// selected collection (and, for a section hit, the selected section); a selection and an
// activated row both tell the object display SelectionChanged().
//
// What a user does with the list: sort by a column (a header click, again for the other
// direction, or the context menu; the sort runs on a thread of its own, see HitListModel), select
// several rows, copy them as tab-separated text
// (Ctrl+C), export every hit to CSV, and open the details of a hit (double click, Enter). The
// widths of the columns fit their contents until the user sets them; those are kept
// (WindowSettings) for the next search and the next run.
//
// The control owns its table view until a window takes it; the view owns the model. Host objects
// given to Initialize are held until the control is destroyed.
class HitListView : public IQVSectionCtl {
public:
    // pageSize: rows read from the database at a time. Raises Error without a QApplication.
    explicit HitListView(int pageSize = HitListModel::kDefaultPageSize);
    ~HitListView() override;
    HitListView(const HitListView&) = delete;
    HitListView& operator=(const HitListView&) = delete;

    // --- IQVSectionCtl -------------------------------------------------------------------------
    QString TypeName() const override { return QStringLiteral("HitListView"); }
    QWidget* Widget() override;
    void Initialize(std::shared_ptr<IQVObjectDisplay> display,
                    std::shared_ptr<IQVFieldCtlSite> site,
                    std::shared_ptr<IQVFramework> framework) override;
    void SetShowHeaders(bool on) override;
    // The list has no columns of the hits' own fields; the option is kept and answered.
    void SetShowFields(bool on) override { mShowFields = on; }
    // Raises Error for a collection that is not the session's hits (HitCollection) or when the
    // hits cannot be counted. firstRow: 1-based, scrolled to (and selected when selectFirst).
    void ShowSections(std::shared_ptr<IQVCollection> collection, int32_t firstRow, bool selectFirst,
                      bool takeFocus) override;
    std::shared_ptr<IQVFieldCtlSite> FieldCtlContainer() override { return mSite; }
    // The collection of the selected row; nothing when no row is selected.
    std::shared_ptr<IQVCollection> SelectedCollection() override;
    // The section of the selected row; nothing when no row is selected or it is a collection
    // hit.
    std::shared_ptr<IQVSection> SelectedSection() override;

    // --- The host's side -------------------------------------------------------------------------
    bool ShowHeaders() const { return mShowHeaders; }
    bool ShowFields() const { return mShowFields; }
    // Null once the view is gone.
    HitListModel* Model() const;
    QTableView* View() const { return mView; }
    // The current row (0-based), or -1.
    int SelectedRow() const;
    // The selected rows as tab-separated text, one line each, in list order, the columns in the
    // order shown.
    QString SelectedText() const;
    // Copies SelectedText() to the clipboard.
    void CopySelection();
    // Asks for a file and writes every hit to it (HitListExport); the number written, or -1.
    int64_t ExportAll();
    // Opens the details of the hit of row (HitDetailsDialog); false with a message when it
    // cannot be read.
    bool OpenDetails(int row);

private:
    // A column's width as the list sizes it: what its contents want, the least it keeps when
    // narrowed (its header and the start of a name), whether the user set it (then it is kept
    // as it is) and whether it holds texts (dates and keys are never narrowed).
    struct Width {
        int wanted = 0;
        int least = 0;
        int content = 0;  // what the header and the first rows need, however wide
        bool kept = false;
        bool text = true;
    };

    void NotifyDisplay();
    // The header as the model's sort stands: the order shown, and clickable while a sort may
    // start.
    void ShowSortState();
    // Widths that fit the header and the first rows, or the user's; a list with section
    // columns shows the section beside the name and fits its columns into the view.
    void SizeColumns();
    // Narrows the widest text columns the user has not sized, none below its least, until all
    // fit into available pixels; what still does not fit scrolls.
    static void Fit(std::vector<Width>& widths, int available);
    // Gives the room the columns leave in available pixels to the text columns the user has
    // not sized that show less than their first rows need, the first column (the name) first,
    // rather than leave it to the last column.
    static void Widen(std::vector<Width>& widths, int available);
    void AddActions();
    void ShowContextMenu(const QPoint& position);
    void RememberWidth(int column, int width);
    void Report(const Error& error, const QString& title) const;

    QPointer<QTableView> mView;
    std::shared_ptr<IQVObjectDisplay> mDisplay;
    std::shared_ptr<IQVFieldCtlSite> mSite;
    std::shared_ptr<IQVFramework> mFramework;
    bool mShowHeaders = true;
    bool mShowFields = false;
    // While the list sets widths itself: they are not the user's.
    bool mSizing = false;
    // The model's listener to this control.
    int mSortListener = 0;
};

}  // namespace qvsearch::host
