#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"

namespace qvsearch {

class IQVDatabase;
class IQVObject;
class IQVSectionCtl;

/// @file
/// The framework object and the small host objects it hands out: session, collection types,
/// dates, command builder.

/// The user's search session: the key of its rows in the hit-list tables.
class QVSEARCH_EXPORT IQVSession : public virtual IQVUnknown {
public:
    /// The session key: ELN_hit_lists.session_key of this session's hits (and of the scratch
    /// rows in ELN_hit_lists_2). Constant for the framework's life.
    virtual int32_t Key() const = 0;
};

/// One collection type of the notebook.
class QVSEARCH_EXPORT IQVCollectionType : public virtual IQVUnknown {
public:
    /// Its key: ELN_collections.collection_type_key of its collections (and section_set_key of
    /// its own row).
    virtual int32_t Key() const = 0;
    /// Its name as the notebook shows it ("Experiment").
    virtual QString Name() const = 0;
};

/// The host's collection types. Lookups return nothing when there is no such type.
class QVSEARCH_EXPORT IQVCollectionTypes : public virtual IQVUnknown {
public:
    /// The number of types.
    virtual int32_t Count() const = 0;
    /// The type at position, 1 to Count(); nothing outside that range.
    virtual std::shared_ptr<IQVCollectionType> Item(int32_t position) const = 0;  // 1-based
    /// The type whose key, written in decimal, is keyText ("12").
    virtual std::shared_ptr<IQVCollectionType> ItemByKey(const QString& keyText) const = 0;
    /// The type of that exact name; the engine finds "Saved Collection Search Results" and
    /// "Saved Section Search Results" by name when it saves results.
    virtual std::shared_ptr<IQVCollectionType> ItemByName(const QString& name) const = 0;
};

/// A date-time with its time-zone bias (UTC = value + bias minutes). The value is a zone-free
/// calendar value (see Types.h); ZeroDate() means no date. Made by IQVFramework::NewDate; a
/// plain value holder with no database behind it.
class QVSEARCH_EXPORT IQVDate : public virtual IQVUnknown {
public:
    /// The local wall-clock value, as a QDateTime with Qt::UTC that is never converted.
    virtual QDateTime Value() const = 0;
    /// Keeps value's date and time as they read, relabelled Qt::UTC and never converted; an
    /// invalid value becomes ZeroDate().
    virtual void SetValue(const QDateTime& value) = 0;
    /// Minutes to add to Value() to get UTC (Central European Summer Time: -120).
    virtual int16_t Bias() const = 0;
    /// Keeps bias as given.
    virtual void SetBias(int16_t bias) = 0;
};

/// Makes command elements and save commands in the host's command documents.
class QVSEARCH_EXPORT IQVCommandBuilder : public virtual IQVUnknown {
public:
    /// Creates the command element name ("search", "saveSearchResults", "getData") in document
    /// and returns it. The component then appends the addressed object's path below it (for
    /// "search": an "object" child holding the path); the element must therefore be where the
    /// host's DoCommand looks for the command (the reference host: the document element).
    virtual pugi::xml_node CreateCommand(pugi::xml_document& document, const QString& name) = 0;
    /// Appends to commands a command that saves object with the XML the object writes: its path
    /// (XMLAppendPath) and its data (XMLAppendData), run later by the host through Save.
    virtual void AppendSaveCommand(std::shared_ptr<IQVObject> object,
                                   pugi::xml_document& commands) = 0;
};

/// The icon of a message box (IQVFramework::MessageBox).
enum MessageIconEnum : int32_t {
    kMessageNone = 0,          ///< a plain box with its text and an OK button
    kMessageInformation = 64,  ///< information
    kMessageExclamation = 48,  ///< a warning; the error report uses it
    kMessageCritical = 16,     ///< a critical error
};

/// How the component reaches the notebook's data (IQVFramework::AccessMode).
enum AccessModeEnum : int32_t {
    kAccessModeThroughHost = 1,  ///< any mode but 2: the component asks the host ("getData")
    kAccessModeDirect = 2,       ///< the component reads the database itself
};

/// The framework object: what the host gives engines, fields, cells and controls.
///
/// One per connection and thread: every component object keeps the framework it was initialised
/// with until its Terminate, and calls it only on the thread it is used on.
class QVSEARCH_EXPORT IQVFramework : public virtual IQVUnknown {
public:
    /// The host database object every statement of the component goes through; never null.
    virtual std::shared_ptr<IQVDatabase> Database() = 0;
    /// kAccessModeDirect: the component reads the database itself; any other mode: it asks
    /// through "getData".
    virtual int32_t AccessMode() const = 0;
    /// The session whose hit list searches replace or join; its Key() is the hit list's
    /// session key.
    virtual std::shared_ptr<IQVSession> Session() = 0;
    /// The user's grantee key: the value the access view's grantee_key is compared with (the
    /// view must list, for this key, every collection the user may see, groups included).
    virtual int32_t UserKey() const = 0;
    /// The name of the access view (collection_key, grantee_key), put into SQL as it is.
    virtual QString AccessViewName() const = 0;
    /// The notebook's collection types; never null.
    virtual std::shared_ptr<IQVCollectionTypes> CollectionTypes() = 0;
    /// The collection type whose collections are the owners (people); an owner's-name criterion
    /// searches the names of collections of this type. 0 when the notebook has no owners.
    virtual int32_t OwnerCollectionTypeKey() const = 0;
    /// One line of the host's diagnostic log.
    virtual void Log(const QString& line) = 0;
    /// Routes a command document; the reply's root element is "result". The host finds the
    /// object the command's path names and calls its XMLDoCommand, or answers the command itself
    /// ("getData", "save"); docs/embedding.md shows the documents.
    virtual std::shared_ptr<pugi::xml_document> DoCommand(const pugi::xml_document& command) = 0;
    /// The value the framework supplies for collection creation: passed unchanged to
    /// IQVCollectionCreator::CreateCollection when results are saved (the reference host: the
    /// key of the user's owner collection, or null).
    virtual QVariant CollectionCreationValue() const = 0;

    // Host services the component creates objects or shows messages through.
    /// A new command builder for one command document.
    virtual std::shared_ptr<IQVCommandBuilder> NewCommandBuilder() = 0;
    /// A new date object, zero date and bias 0.
    virtual std::shared_ptr<IQVDate> NewDate() = 0;
    /// Shows a message box (OK button only); returns when the user has closed it.
    virtual void MessageBox(const QString& text, const QString& title, MessageIconEnum icon) = 0;
    /// A new section control (the list of a collection's sections) for a window of the caller's;
    /// raises Error when the host has no windows.
    virtual std::shared_ptr<IQVSectionCtl> NewSectionCtl() = 0;
};

}  // namespace qvsearch
