#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace qvsearch::host {

class Database;

// Where the demo searches live: the collection that holds each search's form and the form's
// sections, in the order of DemoNotebookGenerator's searches.
struct DemoSearchKeys {
    struct Search {
        int32_t collectionKey = 0;
        std::vector<int32_t> sectionKeys;
    };
    int32_t userKey = 0;                          // who sets the criteria
    std::map<QString, int32_t> searchFormFields;  // component class -> field key
    std::vector<Search> searches;
};

// The criteria rows of the demo searches, written as the host writes every criteria row: inside
// an action, so that the audit tables record the version the criteria were set in.
//   collection search, section 1: type is "Experiment", state "Approved" as of 2024-06-30
//                                 (local time in Berlin, bias -120)
//   collection search, section 2: owner is "O'Brien", created after 2023-01-01 (bias -60)
//   section search, section 1:    state "Closed" as of 2025-01-01 (New York, bias 300)
//   unannotated search:           no settings
class DemoSearchCriteria {
public:
    static void Write(Database& database, const DemoSearchKeys& keys);
};

}  // namespace qvsearch::host
