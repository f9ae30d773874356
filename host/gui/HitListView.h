#pragma once

#include <QPointer>
#include <QString>
#include <QTableView>
#include <memory>

#include "host/gui/HitListModel.h"
#include "qvsearch/IQVResultsCtl.h"

namespace qvsearch::host {

class HitCollection;

// The host's section control: lists the sections of a collection in a QTableView (Widget(),
// objectName "mHitListView") over a HitListModel. It lists the collections the host's types
// provide, the session's hits (HitCollection), a page at a time. Selecting a row makes it the
// selected collection (and, for a section hit, the selected section); a selection and an
// activated row (double click, Enter) both tell the object display SelectionChanged().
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
    // The selected row (0-based), or -1.
    int SelectedRow() const;

private:
    void NotifyDisplay();
    void SizeColumns();

    QPointer<QTableView> mView;
    std::shared_ptr<IQVObjectDisplay> mDisplay;
    std::shared_ptr<IQVFieldCtlSite> mSite;
    std::shared_ptr<IQVFramework> mFramework;
    bool mShowHeaders = true;
    bool mShowFields = false;
};

}  // namespace qvsearch::host
