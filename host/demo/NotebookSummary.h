#pragma once

#include <QString>
#include <cstdint>

namespace qvsearch::host {

class Database;

// What a notebook holds, counted in its database.
struct NotebookSummary {
    int64_t users = 0;
    int64_t groups = 0;
    int64_t collectionTypes = 0;   // rows of eln_collections that are their own type
    int64_t collections = 0;       // real collections (persons and searches included)
    int64_t ownerCollections = 0;  // collections of the owner type "Person"
    int64_t sections = 0;
    int64_t deletedSections = 0;
    int64_t versions = 0;
    int64_t stateTransitions = 0;
    int64_t missingAnnotations = 0;  // versions that require an annotation and have none
    int64_t grants = 0;
    int64_t searches = 0;
    int64_t searchFields = 0;  // fields served by a component class

    static NotebookSummary Read(Database& database);

    // A table for people: one count per line, thousands grouped.
    QString ToText() const;

    bool operator==(const NotebookSummary&) const = default;
};

}  // namespace qvsearch::host
