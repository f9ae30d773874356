#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

namespace qvsearch::host {

class Framework;

// The hit list of the framework's session as its user sees it, counted and read row by row
// from the database (never all at once), in order of collection and section key. Every row
// names the hit collection with its type, owner, creation date (UTC) and current workflow
// state; section hits add the section.
//
// Section hits are listed only while the user may see their collection (the access view, as it
// stands when the hits are read): a grant withdrawn after a search hides the sections it gave at
// once. Collection hits are listed as they are: collection names are visible notebook-wide, and
// collection searches do not apply the access view.
class HitList {
public:
    struct Row {
        int32_t collectionKey = 0;
        QString collection;
        QString type;
        QString owner;
        QVariant created;  // UTC date-time; null when the collection has no version
        QString state;
        std::optional<int32_t> sectionKey;
        QString section;
    };

    struct Counts {
        int64_t hits = 0;            // rows of the session's hit list
        int64_t sectionHits = 0;     // section-level rows among them
        int64_t hiddenSections = 0;  // section rows of collections the user may not see now
        int64_t Listed() const { return hits - hiddenSections; }
    };

    // framework is borrowed and must outlive the list.
    explicit HitList(Framework& framework) : mFramework(framework) {}

    Counts Count();
    // Calls visit with each listed hit, at most limit of them (all when not given); returns how
    // many it visited.
    int64_t Read(std::optional<int64_t> limit, const std::function<void(const Row&)>& visit);

private:
    // "EXISTS (...)": the user may see the collection of the hit row h (binds :uKey).
    QString VisibleCondition() const;

    Framework& mFramework;
};

}  // namespace qvsearch::host
