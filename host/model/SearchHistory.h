#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qvsearch::host {

class Database;
class HostSearch;
class HostSection;
class Notebook;

// The versions of a search as the notebook keeps them: every change of the search's form is a
// version (an action) of the search's collection, and the audit tables keep the criteria rows
// each version wrote.
class SearchHistory {
public:
    struct Version {
        int32_t key = 0;
        QVariant date;  // UTC
        QString login;  // of the user who made it
        QString description;
        int64_t criteriaRows = 0;  // criteria rows it wrote
    };

    // database and search are borrowed and must outlive the history.
    SearchHistory(Database& database, HostSearch& search) : mDatabase(database), mSearch(search) {}

    // Every version of the search, oldest first.
    std::vector<Version> Versions();
    // One version of any collection by key (no criteria count); nothing when there is none.
    std::optional<Version> VersionByKey(int32_t version);
    // Whether version is a version of this search.
    bool IsVersionOfSearch(int32_t version);
    // The keys of the sections of the form as it stood at version, in form order.
    std::vector<int32_t> SectionsAt(int32_t version);
    // Gives the live cells of the search's form the criteria they held at version, in memory
    // only (nothing is saved), so that the next run searches as the search did then. Raises
    // Error when the form has gained or lost sections since.
    void LoadCriteriaAt(Notebook& notebook, int32_t version);

    // The section of key as a host object of its own, deleted or not (history reads the past).
    static std::shared_ptr<HostSection> PastSection(Notebook& notebook, int32_t key);

private:
    Database& mDatabase;
    HostSearch& mSearch;
};

}  // namespace qvsearch::host
