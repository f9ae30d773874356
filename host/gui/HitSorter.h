#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/db/Database.h"
#include "host/gui/ConnectionThread.h"
#include "host/model/HitList.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

class Framework;

// One sorted order of the session's hits, written on a thread of its own and read there
// afterwards, so that the window goes on painting (and listing the order it shows) while a sort
// computes the column of every hit.
//
// The order is HitList::Sort's private TEMP table on the sorter's own connection
// (ConnectionThread): no other connection, process or window sees or changes it, a sorter
// that is dropped takes it with its connection, and a program that is killed leaves nothing
// behind in the notebook. A regular table of the session would be seen by every program of the
// session (several windows may share one) and would outlive a killed program. Because that
// table lives on the sorter's connection, its pages are read through the sorter too
// (ReadSorted), on its thread, while the window waits for the one page it asked for.
//
// One sort per sorter; a new order takes a new sorter, so the order shown stays readable while
// the next is written. The sorter belongs to the thread that made it (the window's); done is
// called there.
class HitSorter : public QObject {
public:
    enum class Outcome { kSorted, kCancelled, kFailed };
    struct Result {
        Outcome outcome = Outcome::kSorted;
        int64_t rows = 0;            // rows of the sorted list, when sorted
        std::optional<Error> error;  // set when it failed
    };
    using Done = std::function<void(const Result&)>;

    // framework: the window's; the sorter works in its session, for its user, on a connection
    // of its own. Held until the sorter is destroyed.
    explicit HitSorter(std::shared_ptr<Framework> framework, QObject* parent = nullptr);
    // Interrupts a running sort and waits for it to end; closes the sorter's connection.
    ~HitSorter() override;
    HitSorter(const HitSorter&) = delete;
    HitSorter& operator=(const HitSorter&) = delete;

    // Starts writing the session's listed hits in the order of column (HitList::Sort); done is
    // called once it has ended, unless the sorter is destroyed first. observer: told of the
    // sort's statements on the sorter's thread (for tests and for showing the SQL). Only once
    // per sorter.
    void Start(HitList::SortColumn column, Database::StatementObserver observer, Done done);
    // Interrupts the running sort; done then tells kCancelled (or kSorted, when it had ended).
    void Cancel();
    bool Running() const { return mConnection->JobRunning(); }
    // At most limit rows of the sorted list from position first, in sorted order, once the
    // sort has ended kSorted; the caller waits while the sorter's thread reads them. Raises
    // Error.
    std::vector<HitList::Row> ReadSorted(int64_t first, int64_t limit);

private:
    // On the sorter's thread.
    Result Run(HitList::SortColumn column, const Database::StatementObserver& observer);

    const std::shared_ptr<Framework> mFramework;
    // On the sorter's thread: the framework over its connection, kept for reading the order.
    std::shared_ptr<Framework> mSortFramework;
    bool mSorted = false;
    // Declared last, so destroyed first: the work it runs ends while the rest still exists.
    std::unique_ptr<ConnectionThread> mConnection;
};

}  // namespace qvsearch::host
