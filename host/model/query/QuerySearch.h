#pragma once

#include <memory>

namespace qvsearch::host {

class HostSearch;
class Notebook;
class OneLineQuery;
struct SearchCriteria;

// Puts criteria a front end was given (a one-line query, the API's JSON) into the user's own
// search of their level (the command line's search of this user and session), so that the front
// end can run it like any search. A run is Prepare, SearchFormBuilder::SetJoinType if wanted,
// then the engine's Search, all under one FormHold, as "qvsearch search --query" runs it.
class QuerySearch {
public:
    // notebook is borrowed and must outlive this object.
    explicit QuerySearch(Notebook& notebook) : mNotebook(notebook) {}

    // The search, its form made of the criteria's sections and saved (one version, in one
    // transaction); sectionLevel finds sections rather than collections (the unannotated search
    // has a level of its own). The join type is the caller's to set before it runs the search.
    std::shared_ptr<HostSearch> Prepare(const SearchCriteria& criteria, bool sectionLevel);
    std::shared_ptr<HostSearch> Prepare(const OneLineQuery& query, bool sectionLevel);

private:
    Notebook& mNotebook;
};

}  // namespace qvsearch::host
