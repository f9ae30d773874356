/*
 * Presents a hit collection as a Qt table model whose rows are read from the database in
 * fixed-size pages only when asked for, keeping a bounded cache of pages and dropping the least
 * recently used. In list order (key ascending), StartOf picks where to start a keyset read: from
 * the nearest held page or from either end. In any other order, rows come by position from a
 * HitSorter's sorted list, reversed for descending. Show and Clear reset the model and drop any
 * running sort; sort() either reorders at once or starts a HitSorter whose callback, SortEnded,
 * installs the result. Each sort transition is reported to the listeners, and ForEachRow streams
 * every row in the order shown.
 */
#include "host/gui/HitListModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <limits>

#include "host/gui/HitSorter.h"
#include "host/model/Framework.h"
#include "host/model/HitCollection.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

// How many rows from the front (or the back) of rows share the key of the first (the last).
template <typename Iterator>
int64_t RunOfFirstKey(Iterator begin, Iterator end) {
    // An empty range has no first key, so the run is 0.
    if (begin == end) return 0;
    const HitList::Key key = begin->ListKey();
    // The distance to the first row with another key is the run length: keys 5,5,7 give 2. When
    // every row shares the key, the whole size comes back, which StartOf uses to reject that page.
    return std::find_if(begin, end,
                        [&key](const HitList::Row& row) { return row.ListKey() != key; }) -
           begin;
}

// What each column sorts by, in the order of HitListModel::Column.
constexpr HitList::SortColumn kSortColumns[] = {
    HitList::SortColumn::kName,  HitList::SortColumn::kType,    HitList::SortColumn::kModified,
    HitList::SortColumn::kState, HitList::SortColumn::kOwner,   HitList::SortColumn::kCreated,
    HitList::SortColumn::kKey,   HitList::SortColumn::kSection, HitList::SortColumn::kSectionType};

// Qt counts rows in int, so a larger list shows only its first INT_MAX rows.
int ClampRows(int64_t rows) {
    return static_cast<int>(std::min<int64_t>(rows, std::numeric_limits<int>::max()));
}

// An invalid value gives an empty cell; a valid one is shown in local time to the minute.
QString DateText(const QVariant& value) {
    const QDateTime utc = HitList::UtcDateTime(value);
    if (!utc.isValid()) return QString();
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

// A page size below 1 is raised to 1, so the divisions by mPageSize in RowAt, StartOf and
// SetRowsOnScreen never divide by zero.
HitListModel::HitListModel(int pageSize, QObject* parent)
    : QAbstractTableModel(parent), mPageSize(std::max(1, pageSize)) {}

HitListModel::~HitListModel() = default;

void HitListModel::Show(std::shared_ptr<HitCollection> collection) {
    // The order asked for last is kept; a sort of the hits of before is of no use any more.
    const int keepColumn = mPending ? mPendingColumn : mSortColumn;
    const Qt::SortOrder keepOrder = mPending ? mPendingOrder : mSortOrder;
    const bool wasSorting = mPending != nullptr;
    // Destroying the running sorter here means its callback never reaches SortEnded; listeners get
    // kCancelled after the reset instead.
    mPending.reset();
    mEnded.reset();
    beginResetModel();
    ForgetHits();
    mFetchedRows = 0;
    mPagesRead = 0;
    mPeakHeldRows = 0;
    mLastError.clear();
    // The new hits in list order until they are sorted again.
    mSortColumn = kColumnKey;
    mSortOrder = Qt::AscendingOrder;
    mPendingColumn = kColumnKey;
    mPendingOrder = Qt::AscendingOrder;
    // The count runs between beginResetModel and endResetModel; the catch still ends the reset so
    // the two stay paired, and the model is left empty by ForgetHits.
    try {
        if (collection) {
            const HitList::Counts counts = HitList(*collection->LockFramework()).CountAfterWrite();
            mCounts = counts;
            mListedRows = counts.Listed();
            mRows = ClampRows(mListedRows);
            // The section columns appear only when the counts include section hits.
            mSectionColumns = counts.sectionHits > 0;
            mCollection = std::move(collection);
        }
    } catch (...) {
        // Nothing was listed: the counts are set only once all of them are known.
        endResetModel();
        throw;
    }
    endResetModel();
    if (wasSorting) Notify(SortEvent::kCancelled);
    // Without a collection, the order is only recorded, so the next Show with hits starts that
    // sort.
    if (!IsListOrder(keepColumn, keepOrder)) {
        if (mCollection) {
            StartSort(keepColumn, keepOrder);
        } else {
            mSortColumn = mPendingColumn = keepColumn;
            mSortOrder = mPendingOrder = keepOrder;
        }
    }
}

// Unlike Show, the shown sort column and order are left as they are, so a later Show sorts the new
// hits the same way.
void HitListModel::Clear() {
    const bool wasSorting = mPending != nullptr;
    mPending.reset();
    mEnded.reset();
    beginResetModel();
    ForgetHits();
    endResetModel();
    if (wasSorting) Notify(SortEvent::kCancelled);
}

void HitListModel::ForgetHits() {
    mCollection.reset();
    mSorter.reset();
    mRows = 0;
    mListedRows = 0;
    mCounts = {};
    mSectionColumns = false;
    mPages.clear();
}

void HitListModel::SetRowsOnScreen(int rows) {
    // Example: 25 rows on screen with page size 10 is 3 pages, plus one gives 4; 0 rows gives 1,
    // raised to 2. Passing -1 spares no page, since no page has that index.
    const int64_t screenPages = (std::max(0, rows) + mPageSize - 1) / mPageSize;
    mMaxPages = static_cast<int>(std::max<int64_t>(2, screenPages + 1));
    DropPagesBeyondLimit(-1);
}

int64_t HitListModel::HeldRows() const {
    int64_t held = 0;
    for (const auto& [index, page] : mPages) held += static_cast<int64_t>(page.rows.size());
    return held;
}

const HitList::Row* HitListModel::RowAt(int row) const {
    if (row < 0 || row >= mRows) return nullptr;
    // Example: page size 100, row 250 is page 2, offset 50.
    const Page* const page = PageAt(row / mPageSize);
    if (!page) return nullptr;
    const size_t offset = static_cast<size_t>(row % mPageSize);
    // A page may hold fewer rows than expected, so the offset is checked against what was read.
    return offset < page->rows.size() ? &page->rows[offset] : nullptr;
}

HitList::PageStart HitListModel::StartOf(int64_t page) const {
    const int64_t first = page * mPageSize;
    const int64_t end = std::min<int64_t>(mRows, first + mPageSize);
    // From the first row, or back from the last one.
    HitList::PageStart best{.skip = first};
    // Example: 1000 rows, page size 100, page 8: from the front skip is 800, from the back 1000 -
    // 900 = 100, so reading backward wins.
    if (mRows - end < best.skip) best = {.backward = true, .skip = mRows - end};
    // From a page held: after its last key or before its first one. A page whose rows all
    // share one key cannot tell how many rows of that key lie beyond it.
    for (const auto& [index, held] : mPages) {
        const std::vector<HitList::Row>& rows = held.rows;
        if (rows.empty()) continue;
        if (index < page) {
            const int64_t run = RunOfFirstKey(rows.rbegin(), rows.rend());
            const int64_t heldEnd = index * mPageSize + static_cast<int64_t>(rows.size());
            // Example: held page 7 ends at row 800 and its last 3 rows share a key; for page 8 the
            // skip is 3 + 800 - 800 = 3.
            const int64_t skip = run + first - heldEnd;
            // A page that is one run of a single key is rejected: run equals its size.
            if (run < static_cast<int64_t>(rows.size()) && skip < best.skip) {
                best = {.from = rows.back().ListKey(), .skip = skip};
            }
        } else if (index > page) {
            const int64_t run = RunOfFirstKey(rows.begin(), rows.end());
            // The gap between the requested page's end and the held page's start, plus the run of
            // the held page's first key.
            const int64_t skip = run + index * mPageSize - end;
            if (run < static_cast<int64_t>(rows.size()) && skip < best.skip) {
                best = {.from = rows.front().ListKey(), .backward = true, .skip = skip};
            }
        }
    }
    return best;
}

const HitListModel::Page* HitListModel::PageAt(int64_t page) const {
    const auto found = mPages.find(page);
    if (found != mPages.end()) {
        // Each use takes a new, larger stamp from mUses; eviction drops the smallest.
        found->second.lastUse = ++mUses;
        return &found->second;
    }
    if (!mCollection) return nullptr;
    const int64_t first = page * mPageSize;
    // The last page may be short: 250 rows, page size 100, page 2 gives limit 50.
    const int64_t limit = std::min<int64_t>(mRows, first + mPageSize) - first;
    std::vector<HitList::Row> rows;
    try {
        if (Sorted()) {
            rows = ReadSortedRows(first, limit);
        } else {
            const std::shared_ptr<Framework> framework = mCollection->LockFramework();
            rows = HitList(*framework).ReadPage(StartOf(page), limit);
        }
    } catch (const Error& error) {
        // A view asks from its painting, where nothing may be thrown: the rows stay empty.
        mLastError = error.ToString();
        return nullptr;
    }
    mFetchedRows += static_cast<int64_t>(rows.size());
    ++mPagesRead;
    Page& added = mPages[page];
    added.rows = std::move(rows);
    added.lastUse = ++mUses;
    // The new page is stored before eviction and passed as keep, so it is never the one dropped.
    DropPagesBeyondLimit(page);
    mPeakHeldRows = std::max(mPeakHeldRows, HeldRows());
    return &added;
}

void HitListModel::DropPagesBeyondLimit(int64_t keep) const {
    while (static_cast<int64_t>(mPages.size()) > mMaxPages) {
        auto oldest = mPages.end();
        for (auto it = mPages.begin(); it != mPages.end(); ++it) {
            if (it->first == keep) continue;
            if (oldest == mPages.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        // Only the kept page is left, so no other page can go.
        if (oldest == mPages.end()) return;
        mPages.erase(oldest);
    }
}

int HitListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(mRows);
}

int HitListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Key is column 6 and section type column 8, so 7 columns without sections and 9 with them.
    return mSectionColumns ? kColumnSectionType + 1 : kColumnKey + 1;
}

QString HitListModel::Text(const HitList::Row& row, int column) {
    switch (column) {
        case kColumnName:
            return row.collection;
        case kColumnKey:
            return QString::number(row.collectionKey);
        case kColumnType:
            return row.type;
        case kColumnOwner:
            return row.owner;
        case kColumnCreated:
            return DateText(row.created);
        case kColumnModified:
            return DateText(row.modified);
        case kColumnStatus:
            return row.state;
        case kColumnSection:
            return row.section;
        case kColumnSectionType:
            return row.sectionType;
        default:
            return {};
    }
}

QVariant HitListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole && index.column() == kColumnKey) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The tool tip shows a text the column is too narrow for.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // This may read a page from the database while the view paints; a failure shows empty cells.
    const HitList::Row* const row = RowAt(index.row());
    if (!row) return {};
    return Text(*row, index.column());
}

QVariant HitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kColumnName:
            return QStringLiteral("Name");
        case kColumnKey:
            return QStringLiteral("Key");
        case kColumnType:
            return QStringLiteral("Type");
        case kColumnOwner:
            return QStringLiteral("Owner");
        case kColumnCreated:
            return QStringLiteral("Created");
        case kColumnModified:
            return QStringLiteral("Modified");
        case kColumnStatus:
            return QStringLiteral("Status");
        case kColumnSection:
            return QStringLiteral("Section");
        case kColumnSectionType:
            return QStringLiteral("Section Type");
        default:
            return {};
    }
}

void HitListModel::sort(int column, Qt::SortOrder order) {
    // A column outside the enumeration is ignored without notice.
    if (column < 0 || column > kColumnSectionType) return;
    if (mPending) {
        // One sort at a time: the one running goes on. Its list serves both directions, so the
        // other direction of its column is only noted.
        if (column == mPendingColumn) {
            // SortEnded copies mPendingOrder into mSortOrder, so the last direction asked for
            // wins.
            mPendingOrder = order;
            Notify(SortEvent::kChanged);
        } else {
            Notify(SortEvent::kRefused);
        }
        return;
    }
    // Asking for the order already shown does nothing and notifies no one.
    if (column == mSortColumn && order == mSortOrder) return;
    if (!mSortAllowed) {
        Notify(SortEvent::kRefused);
        return;
    }
    // The order of the rows read so far changes in every case below but the sort started.
    if (!mCollection || IsListOrder(column, order) || (mSorter && column == mSortColumn)) {
        beginResetModel();
        mSortColumn = mPendingColumn = column;
        mSortOrder = mPendingOrder = order;
        // Cached pages hold rows in the old order.
        mPages.clear();
        // List order needs no sorted list; the other direction reads the same one from its end.
        if (IsListOrder(column, order)) {
            mSorter.reset();
            // The listed count replaces the count the finished sort reported.
            mRows = ClampRows(mListedRows);
        }
        endResetModel();
        Notify(SortEvent::kSorted);
        return;
    }
    StartSort(column, order);
}

void HitListModel::StartSort(int column, Qt::SortOrder order) {
    // A sorter that ended earlier is dropped here, outside its own callback.
    mEnded.reset();
    mPendingColumn = column;
    mPendingOrder = order;
    try {
        // If the sorter cannot be made, the shown order stays, and onError is told because a
        // header click cannot receive an exception.
        mPending = std::make_unique<HitSorter>(mCollection->LockFramework());
    } catch (const Error& error) {
        mLastError = error.ToString();
        Notify(SortEvent::kFailed);
        if (onError) onError(error);
        return;
    }
    // The callback captures this; Show, Clear and a new sort destroy mPending, so it only reaches
    // a model that still owns that sorter.
    mPending->Start(kSortColumns[column], mSortObserver, [this](const HitSorter::Result& result) {
        SortEnded(result.rows, result.error, result.outcome == HitSorter::Outcome::kCancelled);
    });
    Notify(SortEvent::kStarted);
}

void HitListModel::SortEnded(int64_t rows, std::optional<Error> error, bool cancelled) {
    // Called by the sorter that ended: it is dropped later, not while it calls.
    mEnded = std::move(mPending);
    if (cancelled || error) {
        if (error) mLastError = error->ToString();
        Notify(cancelled ? SortEvent::kCancelled : SortEvent::kFailed);
        // A cancellation is not an error, so onError hears only of failures.
        if (error && !cancelled && onError) onError(*error);
        return;
    }
    beginResetModel();
    mSorter = std::move(mEnded);
    mSortColumn = mPendingColumn;
    mSortOrder = mPendingOrder;
    // Rows are counted again from the sort result and clamped like the listed count.
    mRows = ClampRows(rows);
    mPages.clear();
    endResetModel();
    Notify(SortEvent::kSorted);
}

void HitListModel::CancelSort() {
    if (mPending) mPending->Cancel();
}

bool HitListModel::WaitForSort() {
    while (mPending) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return mSortColumn == mPendingColumn && mSortOrder == mPendingOrder;
}

void HitListModel::SetSortAllowed(bool allowed) {
    if (allowed == mSortAllowed) return;
    mSortAllowed = allowed;
    Notify(SortEvent::kChanged);
}

int HitListModel::AddSortListener(SortListener listener) {
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    mSortListeners.emplace_back(++mLastListenerId, std::move(listener));
    return mLastListenerId;
}

void HitListModel::RemoveSortListener(int id) {
    // An unknown id removes nothing.
    std::erase_if(mSortListeners, [id](const auto& entry) { return entry.first == id; });
}

void HitListModel::SetSortObserver(Database::StatementObserver observer) {
    mSortObserver = std::move(observer);
}

void HitListModel::Notify(SortEvent event) {
    for (const auto& [id, listener] : mSortListeners) {
        // An empty function is skipped rather than called.
        if (listener) listener(event);
    }
}

int64_t HitListModel::ForEachRow(const std::function<void(const HitList::Row&)>& visit) const {
    if (!mCollection) return 0;
    // List order is streamed in one pass by HitList::Read; sorted order goes by position in
    // chunks.
    if (!Sorted()) return HitList(*mCollection->LockFramework()).Read(std::nullopt, visit);
    constexpr int64_t kChunk = 1000;
    int64_t visited = 0;
    for (int64_t first = 0; first < mRows; first += kChunk) {
        // Example: 2500 rows read as 0–999, 1000–1999, then 2000–2499 with limit 500; no page
        // enters the cache.
        for (const HitList::Row& row : ReadSortedRows(first, std::min(kChunk, mRows - first))) {
            visit(row);
            ++visited;
        }
    }
    return visited;
}

std::vector<HitList::Row> HitListModel::ReadSortedRows(int64_t first, int64_t limit) const {
    if (!mSorter) {
        // PageAt catches this Error; ForEachRow lets it reach its caller.
        throw Error(Error::kObjectError, QStringLiteral("HitListModel"),
                    QStringLiteral("the hits are not sorted"));
    }
    if (mSortOrder == Qt::AscendingOrder) return mSorter->ReadSorted(first, limit);
    // Row r of a descending list is position mRows - 1 - r of the sorted list.
    std::vector<HitList::Row> rows = mSorter->ReadSorted(mRows - first - limit, limit);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

}  // namespace qvsearch::host
