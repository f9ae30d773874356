#include "host/gui/HitListView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <functional>

#include "host/gui/HitDetailsDialog.h"
#include "host/gui/HitListExport.h"
#include "host/gui/WindowSettings.h"
#include "host/model/CollectionDetails.h"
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

// Paints a cell of the list: the style's background (selection, hover, alternate rows), the text
// in one line cut off with an ellipsis where the column is too narrow, and the focus frame. The
// style's own item painting lays each text out three to four times (for the places of a check
// box, an icon and the text, which these cells never have) before drawing it; here it is laid
// out to be cut off and drawn. The margins are the style's.
class HitCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* const widget = cell.widget;
        QStyle* const style = widget ? widget->style() : QApplication::style();
        painter->save();
        painter->setClipRect(cell.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
        QPalette::ColorGroup group =
            cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(cell.state & QStyle::State_Active)) {
            group = QPalette::Inactive;
        }
        const bool selected = cell.state & QStyle::State_Selected;
        if (!cell.text.isEmpty()) {
            painter->setPen(
                cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
            painter->setFont(cell.font);
            const int margin =
                style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
            painter->drawText(
                textRect, static_cast<int>(cell.displayAlignment) | Qt::TextSingleLine,
                cell.fontMetrics.elidedText(cell.text, cell.textElideMode, textRect.width()));
        }
        if (cell.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(cell);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor =
                cell.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
        painter->restore();
    }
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
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setModel(model);
    view->setItemDelegate(new HitCellDelegate(view));
    // Key ascending is list order: the first sort asked for is a header click.
    view->horizontalHeader()->setSortIndicator(HitListModel::kColumnKey, Qt::AscendingOrder);
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->setSortingEnabled(true);
    model->onError = [this](const Error& error) {
        Report(error, QStringLiteral("Error Sorting the Hits"));
    };
    mSortListener = model->AddSortListener([this](HitListModel::SortEvent) { ShowSortState(); });
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, view,
                     [this](int column, int, int width) {
                         if (!mSizing) RememberWidth(column, width);
                     });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this](const QItemSelection&, const QItemSelection&) { NotifyDisplay(); });
    QObject::connect(view, &QAbstractItemView::activated, view, [this](const QModelIndex& index) {
        NotifyDisplay();
        OpenDetails(index.row());
    });
    mView = view;
    AddActions();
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
    QObject::disconnect(mView->horizontalHeader(), nullptr, mView.data(), nullptr);
    for (QAction* const action : mView->actions())
        QObject::disconnect(action, nullptr, nullptr, nullptr);
    if (HitListModel* const model = Model()) {
        model->onError = nullptr;
        model->RemoveSortListener(mSortListener);
    }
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

void HitListView::ShowSortState() {
    HitListModel* const model = Model();
    if (!mView || !model) return;
    QHeaderView* const header = mView->horizontalHeader();
    // The header clicks that would be refused are not taken.
    header->setSectionsClickable(model->SortAllowed() && !model->Sorting());
    // The indicator shows the order of the rows shown, also while another is computed or after
    // one was refused; told quietly, since the view sorts the model whenever it changes.
    const QSignalBlocker quiet(header);
    header->setSortIndicator(model->SortColumn(), model->SortOrder());
    header->viewport()->update();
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
    // From the header and the first rows (read for painting anyway), never from every row:
    // that would read every page.
    HitListModel* const model = Model();
    const QFontMetrics metrics = mView->fontMetrics();
    const int padding = 2 * metrics.averageCharWidth();
    const int widest = 60 * metrics.averageCharWidth();
    // The first rows, all on the first page, which the view reads to show them anyway.
    const int onScreen = std::min(model->rowCount(), std::min(model->PageSize(), 50));
    const std::unique_ptr<QSettings> settings = WindowSettings::Open();
    const int columns = model->columnCount();
    std::vector<Width> widths(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        Width& width = widths[static_cast<size_t>(column)];
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const int kept = settings->value(QStringLiteral("hitList/width/") + title).toInt();
        if (kept > 0) {
            width = {.wanted = kept, .least = kept, .kept = true};
            continue;
        }
        width.text = column != HitListModel::kColumnKey && column != HitListModel::kColumnCreated &&
                     column != HitListModel::kColumnModified;
        // A text narrowed to fit still shows the start of a name.
        const int readable = 12 * metrics.averageCharWidth();
        // The header's text beside the sort indicator; the least a column narrowed to fit
        // keeps is its header's text.
        width.least = metrics.horizontalAdvance(title) + padding;
        width.wanted = width.least + padding;
        for (int row = 0; row < onScreen; ++row) {
            if (const HitList::Row* const hit = model->RowAt(row)) {
                width.wanted =
                    std::max(width.wanted,
                             metrics.horizontalAdvance(HitListModel::Text(*hit, column)) + padding);
            }
        }
        width.content = width.wanted;
        width.wanted = std::min(width.wanted, widest);
        width.least = std::max(width.least, std::min(width.wanted, readable));
    }
    QHeaderView* const header = mView->horizontalHeader();
    if (model->HasSectionColumns()) {
        // The section found beside the name of its collection, where it is seen without
        // scrolling; and the columns made to share the width (Fit).
        header->moveSection(header->visualIndex(HitListModel::kColumnSection), 1);
        header->moveSection(header->visualIndex(HitListModel::kColumnSectionType), 2);
        Fit(widths, mView->viewport()->width());
    }
    Widen(widths, mView->viewport()->width());
    mSizing = true;
    for (int column = 0; column < columns; ++column) {
        mView->setColumnWidth(column, widths[static_cast<size_t>(column)].wanted);
    }
    mSizing = false;
}

void HitListView::Fit(std::vector<Width>& widths, int available) {
    const auto narrowed = [](const Width& width) { return !width.kept && width.text; };
    const auto total = [&](int level) {
        int sum = 0;
        for (const Width& width : widths) {
            sum += narrowed(width) ? std::max(width.least, std::min(width.wanted, level))
                                   : width.wanted;
        }
        return sum;
    };
    int widest = 0;
    for (const Width& width : widths) widest = std::max(widest, width.wanted);
    if (total(widest) <= available) return;
    // The highest level at which the columns fit: the widest give up width first.
    int low = 0;
    int high = widest;
    while (low < high) {
        const int level = (low + high + 1) / 2;
        if (total(level) <= available) {
            low = level;
        } else {
            high = level - 1;
        }
    }
    for (Width& width : widths) {
        if (narrowed(width)) width.wanted = std::max(width.least, std::min(width.wanted, low));
    }
}

void HitListView::Widen(std::vector<Width>& widths, int available) {
    int room = available;
    for (const Width& width : widths) room -= width.wanted;
    for (Width& width : widths) {
        if (room <= 0) return;
        if (width.kept || !width.text || width.content <= width.wanted) continue;
        const int more = std::min(room, width.content - width.wanted);
        width.wanted += more;
        room -= more;
    }
}

void HitListView::RememberWidth(int column, int width) {
    HitListModel* const model = Model();
    // The last column stretches with the view: its width is the view's, not the user's.
    if (!model || !mView || width <= 0 ||
        mView->horizontalHeader()->visualIndex(column) >= model->columnCount() - 1) {
        return;
    }
    WindowSettings::Open()->setValue(
        QStringLiteral("hitList/width/") + model->headerData(column, Qt::Horizontal).toString(),
        width);
}

void HitListView::AddActions() {
    const auto add = [this](const char* name, const QString& text, const QKeySequence& keys,
                            std::function<void()> run) {
        auto* action = new QAction(text, mView);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, mView, std::move(run));
        mView->addAction(action);
    };
    add("mDetailsAction", QStringLiteral("Open &Details"), QKeySequence(),
        [this] { OpenDetails(mView->currentIndex().row()); });
    add("mCopyAction", QStringLiteral("&Copy"), QKeySequence::Copy, [this] { CopySelection(); });
    add("mSelectAllAction", QStringLiteral("Select &All"), QKeySequence::SelectAll,
        [this] { mView->selectAll(); });
    add("mExportAction", QStringLiteral("&Export All Hits..."), QKeySequence(Qt::CTRL | Qt::Key_E),
        [this] { ExportAll(); });
    mView->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(mView, &QWidget::customContextMenuRequested, mView,
                     [this](const QPoint& position) { ShowContextMenu(position); });
    // Shift+F10 opens the menu too, at the current row, as the Menu key does.
    auto* const menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), mView);
    menuKey->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(menuKey, &QShortcut::activated, mView, [this] {
        const QRect row = mView->visualRect(mView->currentIndex());
        ShowContextMenu(row.isValid() ? row.center() : QPoint(0, 0));
    });
}

void HitListView::ShowContextMenu(const QPoint& position) {
    HitListModel* const model = Model();
    if (!model) return;
    QMenu menu(mView);
    menu.setObjectName(QStringLiteral("mHitListMenu"));
    for (QAction* const action : mView->actions()) menu.addAction(action);
    menu.insertSeparator(menu.actions().value(1));
    QMenu* const sortMenu = menu.addMenu(QStringLiteral("&Sort by"));
    sortMenu->setObjectName(QStringLiteral("mSortMenu"));
    auto* const columns = new QActionGroup(sortMenu);
    // A mnemonic for each column: the first letter that no other column took.
    QString taken;
    for (int column = 0; column < model->columnCount(); ++column) {
        QString title = model->headerData(column, Qt::Horizontal).toString();
        for (int i = 0; i < title.size(); ++i) {
            const QChar letter = title[i].toLower();
            if (letter.isLetter() && !taken.contains(letter)) {
                taken += letter;
                title.insert(i, QLatin1Char('&'));
                break;
            }
        }
        QAction* const action = sortMenu->addAction(title);
        action->setCheckable(true);
        action->setChecked(model->PendingSortColumn() == column);
        columns->addAction(action);
        QObject::connect(action, &QAction::triggered, mView, [this, column] {
            mView->sortByColumn(column, Model()->PendingSortOrder());
        });
    }
    sortMenu->addSeparator();
    auto* const orders = new QActionGroup(sortMenu);
    for (const auto& [order, text] : {std::pair{Qt::AscendingOrder, "&Ascending"},
                                      std::pair{Qt::DescendingOrder, "&Descending"}}) {
        QAction* const action = sortMenu->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        action->setChecked(model->PendingSortOrder() == order);
        orders->addAction(action);
        QObject::connect(action, &QAction::triggered, mView, [this, sortOrder = order] {
            mView->sortByColumn(Model()->PendingSortColumn(), sortOrder);
        });
    }
    menu.exec(mView->viewport()->mapToGlobal(position));
}

QString HitListView::SelectedText() const {
    HitListModel* const model = Model();
    if (!model || !mView->selectionModel()) return QString();
    QModelIndexList rows = mView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString text;
    for (const QModelIndex& index : rows) {
        const HitList::Row* const row = model->RowAt(index.row());
        if (!row) continue;
        QStringList cells;
        // In the order the columns are shown.
        for (int shown = 0; shown < model->columnCount(); ++shown) {
            const int column = mView->horizontalHeader()->logicalIndex(shown);
            // A tab or a line break inside a value would start another cell or row.
            cells << HitListModel::Text(*row, column).simplified();
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void HitListView::CopySelection() {
    const QString text = SelectedText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

int64_t HitListView::ExportAll() {
    HitListModel* const model = Model();
    if (!model || model->rowCount() == 0) return -1;
    const QString path = QFileDialog::getSaveFileName(
        mView->window(), QStringLiteral("Export All Hits"), QStringLiteral("hits.csv"),
        QStringLiteral("CSV files (*.csv);;Excel workbooks (*.xlsx);;All files (*)"));
    if (path.isEmpty()) return -1;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    try {
        const int64_t written = HitListExport::Write(*model, path);
        QGuiApplication::restoreOverrideCursor();
        return written;
    } catch (const Error& error) {
        QGuiApplication::restoreOverrideCursor();
        Report(error, QStringLiteral("Error Exporting the Hits"));
        return -1;
    }
}

bool HitListView::OpenDetails(int row) {
    HitListModel* const model = Model();
    const HitList::Row* const hit = model ? model->RowAt(row) : nullptr;
    if (!hit) return false;
    try {
        const CollectionDetails details = CollectionDetails::Read(
            *model->Collection()->LockFramework(), hit->collectionKey, hit->sectionKey);
        HitDetailsDialog dialog(details, mView->window());
        dialog.exec();
        return true;
    } catch (const Error& error) {
        Report(error, QStringLiteral("Error Showing the Details"));
        return false;
    }
}

void HitListView::Report(const Error& error, const QString& title) const {
    if (!mFramework) return;
    mFramework->Log(QStringLiteral("HitListView: ") + error.ToString());
    mFramework->MessageBox(QStringLiteral("Sorry, ") + error.Description(), title,
                           kMessageExclamation);
}

int HitListView::SelectedRow() const {
    if (!mView || !mView->selectionModel()) return -1;
    const QModelIndex current = mView->selectionModel()->currentIndex();
    if (current.isValid() && mView->selectionModel()->isRowSelected(current.row())) {
        return current.row();
    }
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
        Report(error, QStringLiteral("Error Showing Selection"));
    }
}

}  // namespace qvsearch::host
