#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/model/HitListSearch.h"

namespace qvsearch::host {

class Framework;

// The hit lists saved from searches (Notebook::SaveResults): each is a collection of a saved
// results type ("Saved Collection Search Results", "Saved Section Search Results") whose
// sections hold the hits in eln_saved_hit_lists. The search that found the hits is the one that
// wrote the session's hit list (HitListSearch), whatever search saves them: the notebook keeps
// it with the saved list, and its title at the time in the description of the collection's
// first version (which is all lists saved before that record existed have).
class SavedResults {
public:
    struct Entry {
        int32_t collectionKey = 0;
        QString name;
        QDateTime savedUtc;  // UTC: when the collection was made
        QString savedBy;     // the login of its maker
        // The title of the search that found the hits: its title now while it exists, else as
        // it was when the hits were saved; "" when unknown.
        QString search;
        // The search that found the hits, with its version and time; nothing when unknown.
        std::optional<HitListSearch::Record> found;
        int64_t hits = 0;
    };

    // The search of entry as a user reads it: `"Approved experiments" (version 412)`, or
    // `(search unknown)`.
    static QString SearchText(const Entry& entry);

    // framework is borrowed and must outlive this object.
    explicit SavedResults(Framework& framework) : mFramework(framework) {}

    // Every saved hit list of the notebook, newest first.
    std::vector<Entry> List();
    // The saved list of collectionKey; nothing when it is none.
    std::optional<Entry> Find(int32_t collectionKey);

    // The rest of a save, in the caller's transaction, after the engine copied the session's
    // hits into the new collection collectionKey: records the search that found the session's
    // hits as the list's, and keeps to the grants of now: a section hit whose collection is no
    // longer granted to the user is not kept (a collection hit is, as a collection search lists
    // collections whatever their grants).
    void CompleteSave(int32_t collectionKey);

    // The newest list this user saved that holds exactly the session's hits now; nothing when
    // there is none (or the session has no hits).
    std::optional<Entry> SameAsHits();

    // Replaces the session's hits with the saved list of collectionKey, keeping to the grants
    // of now, in one transaction; the search that found them is the session's hit list's
    // again. Returns the number of hits. Raises Error when collectionKey is no saved list.
    int64_t Load(int32_t collectionKey);

private:
    std::vector<Entry> Read(const QString& condition);

    Framework& mFramework;
};

}  // namespace qvsearch::host
