#pragma once

#include <memory>
#include <pugixml.hpp>

#include "qvsearch/Export.h"
#include "qvsearch/IQVResultsCtl.h"
#include "qvsearch/IQVUnknown.h"
#include "qvsearch/Types.h"

namespace qvsearch {

class IQVObject;
class IQVFramework;
class IQVSearch;
class IQVCollectionCreator;

/// @file
/// The search engines (CollectionSearchEngine, SectionSearchEngine) as the host drives them.

/// A search engine as the host drives it: created by name, initialised with the framework and
/// the host's search, asked to Search (which comes back to it as a "search" command through
/// IQVFramework::DoCommand), terminated before it is released.
class QVSEARCH_EXPORT IQVSearchEngine : public virtual IQVUnknown {
public:
    /// The engine itself through its root interface.
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    /// The engine's IQVObject: the object a "search" command's path ends at (`<tag/>` below the
    /// search's own path), whose XMLDoCommand runs the search.
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    /// Keeps framework and search until Terminate and reads the stored configuration: with
    /// kAccessModeDirect from search->ConfigXml(), else from data (the configuration element
    /// or nothing). Call once, before anything else.
    virtual void Initialize(std::shared_ptr<IQVFramework> framework,
                            std::shared_ptr<IQVSearch> search, const DataArg& data) = 0;
    /// Drops every host object the engine holds (framework, search, form, last results), which
    /// breaks the cycle engine -> search -> engine. Without it the engine and the host objects
    /// it holds outlive every reference the host lets go of. Never throws; nothing may be
    /// called on the engine afterwards.
    virtual void Terminate() = 0;
    /// Told that the search is being deleted; the engines keep nothing to delete.
    virtual void Delete() = 0;
    /// Reads a configuration element (as XMLAppendData writes it for "storage") and stores it
    /// when it differs from the engine's own.
    virtual void Load(pugi::xml_node element) = 0;
    /// Saves the session's hits as a new collection: creator makes a collection of the type
    /// "Saved Collection Search Results" (or "... Section ...") under target, then a
    /// "saveSearchResults" command copies the hits into ELN_saved_hit_lists under its first
    /// section.
    virtual void SaveResults(std::shared_ptr<IQVUnknown> target,
                             std::shared_ptr<IQVCollectionCreator> creator) = 0;
    /// Runs the search of the form: sends a "search" command (with the form's join type) through
    /// DoCommand, which the host routes back to this engine's XMLDoCommand; the hits replace or
    /// join the session's rows of ELN_hit_lists. resultsControl may be null; else its Object()
    /// must implement IQVShowResults and is shown the reply. Raises Error when the form holds no
    /// criterion or the database fails; the session's hits are then as they were.
    virtual void Search(std::shared_ptr<IQVResultsCtl> resultsControl) = 0;
    /// Shows the engine's configuration dialog (the target collection type) on the UI thread and
    /// saves a change through the search's IQVConfigurationSaver; errors end in a message box.
    virtual void Properties() = 0;
};

}  // namespace qvsearch
