#pragma once

#include <cstdint>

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

private:
    IQVDatabase& mDatabase;
};

}  // namespace qvsearch::oracle
