#pragma once

#include <memory>

namespace qvsearch::host {

class HostSearch;
class Notebook;
class OneLineQuery;

// Puts a one-line query into the user's own search of its level (the command line's search of
// this user and session), so that a front end can run it like any search.
class QuerySearch {
public:
    // notebook is borrowed and must outlive this object.
    explicit QuerySearch(Notebook& notebook) : mNotebook(notebook) {}

    // The search, its form made of the query's sections and saved (one version, in one
    // transaction); sectionLevel finds sections rather than collections (the unannotated search
    // has a level of its own). The join type is the caller's to set before it runs the search.
    std::shared_ptr<HostSearch> Prepare(const OneLineQuery& query, bool sectionLevel);

private:
    Notebook& mNotebook;
};

}  // namespace qvsearch::host
