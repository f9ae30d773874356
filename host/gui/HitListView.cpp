#include "host/gui/HitListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QTableView>
#include <algorithm>
#include <functional>

#include "host/model/Framework.h"
#include "host/model/HitCollection.h"
#include "host/model/HostCollection.h"
#include "host/model/HostSection.h"
#include "host/model/ObjectCache.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

// The table view, telling its model how many rows fit on the screen whenever it is resized. A
// table of fixed row height places any row by arithmetic: it keeps nothing per row of its own.
class HitTableView : public QTableView {
public:
    explicit HitTableView(HitListModel* model) : mModel(model) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTableView::resizeEvent(event);
        // Rows are at least a line of text high, so this never counts too few.
        const int lineHeight = std::max(1, fontMetrics().height());
        mModel->SetRowsOnScreen(viewport()->height() / lineHeight + 2);
    }

private:
    HitListModel* const mModel;
};

}  // namespace

HitListView::HitListView(int pageSize) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw Error(Error::kObjectError, QStringLiteral("HitListView"),
                    QStringLiteral("the results list needs a running widget application"));
    }
    auto* const model = new HitListModel(pageSize);
    auto* const view = new HitTableView(model);
    model->setParent(view);
    view->setObjectName(QStringLiteral("mHitListView"));
    // Rows of one height let the view place any row without asking the model for the rows
    // before it.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setModel(model);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this](const QItemSelection&, const QItemSelection&) { NotifyDisplay(); });
    QObject::connect(view, &QAbstractItemView::activated, view,
                     [this](const QModelIndex&) { NotifyDisplay(); });
    mView = view;
}

HitListView::~HitListView() {
    if (!mView) return;
    if (!mView->parent()) {
        delete mView.data();
        return;
    }
    // The view stays in its window: its signals must no longer reach this object.
    QObject::disconnect(mView->selectionModel(), nullptr, mView.data(), nullptr);
    QObject::disconnect(mView.data(), nullptr, mView.data(), nullptr);
}

QWidget* HitListView::Widget() { return mView; }

HitListModel* HitListView::Model() const {
    return mView ? static_cast<HitListModel*>(mView->model()) : nullptr;
}

void HitListView::Initialize(std::shared_ptr<IQVObjectDisplay> display,
                             std::shared_ptr<IQVFieldCtlSite> site,
                             std::shared_ptr<IQVFramework> framework) {
    mDisplay = std::move(display);
    mSite = std::move(site);
    mFramework = std::move(framework);
    if (HitListModel* const model = Model()) model->Clear();
}

void HitListView::SetShowHeaders(bool on) {
    mShowHeaders = on;
    if (mView) mView->horizontalHeader()->setVisible(on);
}

void HitListView::ShowSections(std::shared_ptr<IQVCollection> collection, int32_t firstRow,
                               bool selectFirst, bool takeFocus) {
    std::shared_ptr<HitCollection> hits = std::dynamic_pointer_cast<HitCollection>(collection);
    if (!hits) {
        throw Error(Error::kObjectError, QStringLiteral("HitListView::ShowSections"),
                    QStringLiteral("the results list shows only the session's hits, not the ") +
                        (collection ? collection->TypeName() : QStringLiteral("Nothing")));
    }
    HitListModel* const model = Model();
    if (!model) throw Error::MissingObject(QStringLiteral("HitListView::ShowSections"));
    model->Show(std::move(hits));
    SizeColumns();
    const int row = std::clamp(firstRow - 1, 0, std::max(0, model->rowCount() - 1));
    if (model->rowCount() > 0) {
        const QModelIndex index = model->index(row, 0);
        mView->scrollTo(index, QAbstractItemView::PositionAtTop);
        if (selectFirst) mView->setCurrentIndex(index);
    }
    if (takeFocus) mView->setFocus();
}

void HitListView::SizeColumns() {
    // From the texts' widths, never from the rows: that would read every page.
    const QFontMetrics metrics = mView->fontMetrics();
    const int padding = 2 * metrics.averageCharWidth();
    const int date = metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + padding;
    const int name = 28 * metrics.averageCharWidth();
    const int word = 14 * metrics.averageCharWidth();
    const int widths[] = {name, word, date, word, name, word};
    const int columns = std::min(Model()->columnCount(), static_cast<int>(std::size(widths)));
    for (int column = 0; column < columns; ++column) mView->setColumnWidth(column, widths[column]);
}

int HitListView::SelectedRow() const {
    if (!mView || !mView->selectionModel()) return -1;
    const QModelIndexList rows = mView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

std::shared_ptr<IQVCollection> HitListView::SelectedCollection() {
    HitListModel* const model = Model();
    const HitList::Row* const row = model ? model->RowAt(SelectedRow()) : nullptr;
    if (!row) return nullptr;
    return HostCollection::Load(*model->Collection()->LockFramework(), row->collectionKey);
}

std::shared_ptr<IQVSection> HitListView::SelectedSection() {
    HitListModel* const model = Model();
    const HitList::Row* const row = model ? model->RowAt(SelectedRow()) : nullptr;
    if (!row || !row->sectionKey) return nullptr;
    return model->Collection()->LockFramework()->Objects().Section(*row->sectionKey);
}

void HitListView::NotifyDisplay() {
    if (!mDisplay) return;
    try {
        mDisplay->SelectionChanged();
    } catch (const Error& error) {
        // Called from the view's signals, where nothing may be thrown: the user sees it.
        if (mFramework) {
            mFramework->Log(QStringLiteral("HitListView: ") + error.ToString());
            mFramework->MessageBox(QStringLiteral("Sorry, ") + error.Description(),
                                   QStringLiteral("Error Showing Selection"), kMessageExclamation);
        }
    }
}

}  // namespace qvsearch::host
