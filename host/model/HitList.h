#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qvsearch::host {

class Framework;

// The hit list of the framework's session as its user sees it, counted and read from the
// database a row or a page at a time (never all at once), in list order: by collection key, then
// section key (a collection hit before the sections of its collection). Every row names the hit
// collection with its type, owner, creation and last modification date (UTC) and current workflow
// state; section hits add the section and its type.
//
// Section hits are listed only while the user may see their collection (the access view, as it
// stands when the hits are read): a grant withdrawn after a search hides the sections it gave at
// once. Collection hits are listed as they are: collection names are visible notebook-wide, and
// collection searches do not apply the access view.
class HitList {
public:
    // The place of a row in list order. A hit list may hold the same row twice; such rows have
    // equal keys.
    struct Key {
        int32_t collectionKey = 0;
        int32_t sectionKey = 0;  // 0 for a collection hit
        auto operator<=>(const Key&) const = default;
    };

    struct Row {
        int32_t collectionKey = 0;
        QString collection;
        QString type;
        QString owner;
        QVariant created;   // UTC date-time; null when the collection has no version
        QVariant modified;  // UTC date-time of the latest version; null when there is none
        QString state;
        std::optional<int32_t> sectionKey;
        QString section;
        QString sectionType;
        Key ListKey() const { return {collectionKey, sectionKey.value_or(0)}; }
    };

    struct Counts {
        int64_t hits = 0;            // rows of the session's hit list
        int64_t sectionHits = 0;     // section-level rows among them
        int64_t hiddenSections = 0;  // section rows of collections the user may not see now
        int64_t Listed() const { return hits - hiddenSections; }
    };

    // Where a page of listed rows starts. Reading forward, the page is the rows at or after from
    // (from the first row when there is no key), in list order, after passing over skip of them;
    // reading backward, the rows at or before from (from the last row), passing over skip of them
    // counted from the far end, and the page comes back in list order all the same. Because equal
    // keys are listed at and not after a key, skip also steps over the duplicates of a key that
    // a reader has already seen.
    struct PageStart {
        std::optional<Key> from = std::nullopt;
        bool backward = false;
        int64_t skip = 0;
    };

    // What the list can be sorted by; kKey is list order.
    enum class SortColumn {
        kKey,
        kName,
        kType,
        kOwner,
        kCreated,
        kModified,
        kState,
        kSection,
        kSectionType
    };

    // framework is borrowed and must outlive the list.
    explicit HitList(Framework& framework) : mFramework(framework) {}

    Counts Count();
    // The counts as the last hit-list write told them (Database::TakeWrittenHits) when it told
    // them and nothing has changed the list on this connection since; otherwise Count().
    Counts CountAfterWrite();
    // Calls visit with each listed hit, at most limit of them (all when not given); returns how
    // many it visited.
    int64_t Read(std::optional<int64_t> limit, const std::function<void(const Row&)>& visit);
    // At most limit listed rows from start (see PageStart), in list order: one statement that
    // reads only the keys it passes over and the rows it returns.
    std::vector<Row> ReadPage(const PageStart& start, int64_t limit);

    // Writes the listed rows in the order of column (ascending, texts without regard to case,
    // empty values last, ties in list order) into the connection's private sorted list (a TEMP
    // table), replacing what it held, and returns how many rows it holds. One statement, which
    // computes the column of every hit: the cost of a sort grows with the hits, the cost of
    // reading it afterwards (ReadSorted) does not. The sorted list stays as it is when the hit
    // list changes: sort again after a search.
    int64_t Sort(SortColumn column);
    // At most limit rows of the sorted list, from position first (0-based), in sorted order:
    // a seek on the position, so every page costs the same wherever it lies.
    std::vector<Row> ReadSorted(int64_t first, int64_t limit);

    // The columns of a collection as the list shows a collection hit of it, whether or not it
    // is a hit; nothing when there is no such collection.
    std::optional<Row> ReadCollection(int32_t collectionKey);

    // A date column of a row as a date-time in UTC; invalid for null.
    static QDateTime UtcDateTime(const QVariant& value);

private:
    // "EXISTS (...)": the user may see the collection of the hit row h (binds :uKey).
    QString VisibleCondition() const;
    // The listed rows of source (a table or subquery of hit rows named h) in list order, or in
    // order (an ORDER BY clause) when given.
    QString RowsQuery(const QString& source, const QString& where, const QString& order) const;
    static Row RowOf(const std::vector<QVariant>& values);

    Framework& mFramework;
};

}  // namespace qvsearch::host
