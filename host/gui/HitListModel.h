#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "host/db/Database.h"
#include "host/model/HitList.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

class HitCollection;
class HitSorter;

// The session's hits as an item model, read from the database on demand: the model counts the
// listed rows when it is shown and reads a row's page (pageSize rows, aligned to multiples of
// pageSize) only when a view asks for one of its rows. A page is found by its key (HitList's
// keyset reading) from the nearest page held or from either end of the list, so scrolling reads
// each page once, and a jump reads only the keys it passes over.
//
// Memory: at most ceil(rows on screen / pageSize) + 1 pages are held (at least 2); the page used
// longest ago is dropped first. Nothing else grows with the number of hits.
//
// Columns: name, type, modified (local time), status, owner, created (local time), key; after a
// section search also the section's name and type.
//
// Sorting (sort(), a header click) by any column but the key ascending writes the sorted list
// once (HitList::Sort) on a thread of its own (HitSorter) and then reads its pages by position;
// the key ascending is list order, read by key as above. While a sort runs, the rows stay in the
// order shown before, the view goes on reading them, and every other sort is refused; Cancel
// leaves that order. The other direction of the order shown reads the same sorted list from its
// end and writes nothing. The order is kept for the next Show, which lists the new hits in list
// order until they are sorted again.
//
// The rows are those of the hit list when Show counted (or sorted) them: a search that changes
// the list afterwards shows when the list is shown again.
class HitListModel : public QAbstractTableModel {
public:
    static constexpr int kDefaultPageSize = 100;

    enum Column : int {
        // The first four in the numbering of the results control's columns.
        kColumnName = 0,
        kColumnType,
        kColumnModified,
        kColumnStatus,
        kColumnOwner,
        kColumnCreated,
        kColumnKey,
        kColumnSection,
        kColumnSectionType,
    };

    // What happens to a sort, as listeners are told: it started (on its thread), it ended with
    // the rows in the new order, it was cancelled or failed (the order stays as it was), it was
    // refused (another sort or a search runs), or sorting was allowed or refused from now on or
    // the running sort is to show the other direction.
    enum class SortEvent { kStarted, kSorted, kCancelled, kFailed, kRefused, kChanged };
    using SortListener = std::function<void(SortEvent)>;

    explicit HitListModel(int pageSize = kDefaultPageSize, QObject* parent = nullptr);
    ~HitListModel() override;

    // Lists the hits of collection's framework: counts them, or takes the size the search that
    // wrote them told (HitList::CountAfterWrite), and reads no row yet; a sorted list
    // starts sorting the new hits (listed in list order until then). Raises Error when they
    // cannot be counted (the list is then empty).
    void Show(std::shared_ptr<HitCollection> collection);
    // Lists nothing.
    void Clear();
    // The column and order the rows are listed in now.
    int SortColumn() const { return mSortColumn; }
    Qt::SortOrder SortOrder() const { return mSortOrder; }
    // Whether a sort runs now; and the column and order of the sort running, else of the rows
    // shown (what the next request starts from).
    bool Sorting() const { return mPending != nullptr; }
    int PendingSortColumn() const { return mPending ? mPendingColumn : mSortColumn; }
    Qt::SortOrder PendingSortOrder() const { return mPending ? mPendingOrder : mSortOrder; }
    // Interrupts the running sort: the rows stay in the order shown. Nothing when none runs.
    void CancelSort();
    // Runs the events of the calling thread until the running sort has ended; true when the
    // rows are then sorted as asked (at once when no sort runs).
    bool WaitForSort();
    // While refused (a search runs), every sort asked for is refused (kRefused). Allowed at
    // first.
    void SetSortAllowed(bool allowed);
    bool SortAllowed() const { return mSortAllowed; }
    // Told of every SortEvent, in the order added, on the model's thread, until removed with
    // the id returned. A listener must not add or remove listeners.
    int AddSortListener(SortListener listener);
    void RemoveSortListener(int id);
    // Told of the statements of the sorts started from now on, on the sort's thread.
    void SetSortObserver(Database::StatementObserver observer);
    // Told of a failure the model cannot raise (a sort asked for by a header click).
    std::function<void(const Error&)> onError;
    const std::shared_ptr<HitCollection>& Collection() const { return mCollection; }
    // The counts Show took of the hits it lists (all zero while none are listed), for whoever
    // shows the count beside the list: counting again costs as much again.
    const HitList::Counts& ShownCounts() const { return mCounts; }

    // How many rows the view shows at once; bounds the pages held.
    void SetRowsOnScreen(int rows);
    // The row at position row (0-based), its page read when needed; null outside the list, or
    // when the page could not be read (LastError() says why).
    const HitList::Row* RowAt(int row) const;
    bool HasSectionColumns() const { return mSectionColumns; }

    int PageSize() const { return mPageSize; }
    int MaxPages() const { return mMaxPages; }
    // Counters since the last Show: rows and pages read from the database, the most rows held
    // at once; and the rows held now.
    int64_t FetchedRows() const { return mFetchedRows; }
    int64_t PagesRead() const { return mPagesRead; }
    int64_t PeakHeldRows() const { return mPeakHeldRows; }
    int64_t HeldRows() const;
    // The last failure to read a page; empty when none.
    const QString& LastError() const { return mLastError; }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Lists the rows in the order of column; a sort that fails (onError is told) leaves the
    // order as it was.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Calls visit with every row, in the order listed, reading a chunk of rows at a time and
    // keeping none (an export of all hits); returns how many it visited. Raises Error.
    int64_t ForEachRow(const std::function<void(const HitList::Row&)>& visit) const;
    // The text of a column of row as the list shows it.
    static QString Text(const HitList::Row& row, int column);

private:
    struct Page {
        std::vector<HitList::Row> rows;
        int64_t lastUse = 0;
    };

    // The page with index page, read when it is not held. Null when it cannot be read.
    const Page* PageAt(int64_t page) const;
    // Where reading page should start to pass over the fewest rows.
    HitList::PageStart StartOf(int64_t page) const;
    void DropPagesBeyondLimit(int64_t keep) const;
    static bool IsListOrder(int column, Qt::SortOrder order) {
        return column == kColumnKey && order == Qt::AscendingOrder;
    }
    bool Sorted() const { return !IsListOrder(mSortColumn, mSortOrder); }
    // Lists no hit any more: the collection, its sorted list, counts and pages go (between a
    // begin and an end of a model reset).
    void ForgetHits();
    // Starts writing the hits in the order of column on a sorter of their own (HitSorter).
    void StartSort(int column, Qt::SortOrder order);
    void SortEnded(int64_t rows, std::optional<Error> error, bool cancelled);
    void Notify(SortEvent event);
    // Rows of the list in the order shown from position first, at most limit; the sorted list
    // when the order is sorted.
    std::vector<HitList::Row> ReadSortedRows(int64_t first, int64_t limit) const;

    const int mPageSize;

    std::shared_ptr<HitCollection> mCollection;
    int64_t mRows = 0;
    // The listed hits as Show counted them: the rows in list order.
    int64_t mListedRows = 0;
    HitList::Counts mCounts;
    bool mSectionColumns = false;
    int mMaxPages = 2;
    int mSortColumn = kColumnKey;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    // The sorted list of the order shown; none in list order.
    std::unique_ptr<HitSorter> mSorter;
    // The sort that runs now; the column and order asked for last.
    std::unique_ptr<HitSorter> mPending;
    int mPendingColumn = kColumnKey;
    Qt::SortOrder mPendingOrder = Qt::AscendingOrder;
    // A sort that was cancelled or failed, dropped at the next sort (not from its own callback).
    std::unique_ptr<HitSorter> mEnded;
    bool mSortAllowed = true;
    std::vector<std::pair<int, SortListener>> mSortListeners;
    int mLastListenerId = 0;
    Database::StatementObserver mSortObserver;

    // The cache of pages (by page index); changed by reads, hence mutable.
    mutable std::map<int64_t, Page> mPages;
    mutable int64_t mUses = 0;
    mutable int64_t mFetchedRows = 0;
    mutable int64_t mPagesRead = 0;
    mutable int64_t mPeakHeldRows = 0;
    mutable QString mLastError;
};

}  // namespace qvsearch::host
