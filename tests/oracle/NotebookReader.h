#pragma once

#include <cstdint>
#include <vector>

#include "oracle/Notebook.h"

namespace qvsearch {
class IQVDatabase;
}

namespace qvsearch::oracle {

// Reads the rows a search can see back into an oracle notebook: what the generator wrote plus
// everything the host has added since (search forms, their sections and versions, grants).
class NotebookReader {
public:
    explicit NotebookReader(IQVDatabase& database) : mDatabase(database) {}

    Notebook Read(int32_t ownerTypeKey);
    // The collection types the search forms (section type "Search Form") are kept to: the keys
    // of their domain column's configuration, in stored order.
    std::vector<int32_t> SearchFormDomain();

private:
    IQVDatabase& mDatabase;
};

}  // namespace qvsearch::oracle
