#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "oracle/HitListModel.h"
#include "oracle/Notebook.h"
#include "oracle/SearchStep.h"
#include "qvsearch/Error.h"

namespace qvsearch {
class IQVDatabase;
}
namespace qvsearch::host {
class Notebook;
}

namespace qvsearch::oracle {

// Runs oracle steps through the real product for the user of one open host notebook: the
// step's form goes into a stored search (one per layout and engine) by adding or deleting form
// sections and setting every cell's criteria through the host's form editing (each cell saved in
// an action), the join type goes into the first section's join type cell, and the engine's
// Search runs it; the session's hit list is then read from eln_hit_lists.
class ProductDriver {
public:
    // The searches the steps run in, by SearchIndex: a collection search and a section search
    // for each layout, each with one form section to begin with.
    static std::vector<int32_t> CreateSearches(host::Notebook& notebook, int32_t layoutCount);
    static size_t SearchIndex(int32_t layout, bool sectionSearch) {
        return static_cast<size_t>(layout) * 2 + (sectionSearch ? 1 : 0);
    }

    // notebook is borrowed and must outlive the driver.
    ProductDriver(host::Notebook& notebook, std::vector<int32_t> searchKeys);

    // Puts the step's form in place. Errors of the form editing propagate: they are failures
    // of their own, not search outcomes.
    void PrepareForm(const SearchStep& step);
    // Sets one cell of a prepared form from its XML form (for criteria no step can express).
    void SetCell(const SearchStep& step, size_t section, int32_t fieldPosition,
                 pugi::xml_node element);
    // Runs the search of the prepared form; the error it raised, if any.
    std::optional<Error> Search(const SearchStep& step);
    // Told of every statement the database runs during Search (the SQL as the backend gets it,
    // without bound values); an empty function stops it.
    using StatementObserver = std::function<void(const QString& source, const QString& sql)>;
    void SetSearchObserver(StatementObserver observer) { mSearchObserver = std::move(observer); }

    HitList Hits();
    // The rows of select, which yields collection_key and section_key, as a hit list.
    static HitList ReadHits(IQVDatabase& database, const QString& select);
    // The notebook as the database holds it now.
    Notebook ReadNotebook();
    int32_t UserKey() const;
    int32_t SessionKey() const;

private:
    host::Notebook& mNotebook;
    const std::vector<int32_t> mSearchKeys;
    StatementObserver mSearchObserver;
};

}  // namespace qvsearch::oracle
