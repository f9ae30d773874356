#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"

namespace qvsearch {

/// @file
/// The object protocol of the host's object model: addressing by path, XML data and commands.

/// An addressable object of the host's object model. Implemented by engines, fields and cells,
/// and by the host's own objects (search, field definition, section cell) for Description and
/// XMLAppendPath.
///
/// The component's objects answer XMLResolve, XMLCount, XMLCreate, XMLDelete,
/// XMLDeleteCollection, XMLDuplicate and XMLMove with an Error (they have no children of their
/// own); a host object may do the same for the members it does not serve.
class QVSEARCH_EXPORT IQVObject : public virtual IQVUnknown {
public:
    /// The object itself, seen through its root interface (the same object, not a copy).
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    /// A short text that names the object for the user (search "Buffers"), used in
    /// progress texts and messages; arg is passed through (the component passes 0).
    virtual QString Description(const QVariant& arg) = 0;
    /// Takes element (the XML the object wrote with XMLAppendData for "storage") as its new
    /// state and stores it; the host calls it when it runs a save command. other is unused.
    virtual void Save(pugi::xml_node element, const QVariant& other) = 0;
    /// Appends the object's XML, written for mode ("export", "storage", ...), to parent.
    /// "storage" is what Save reads back; "export" names collection types by name, not key.
    virtual void XMLAppendData(pugi::xml_node parent, const QString& mode) = 0;
    /// Appends the object's path under parent and returns the node to append below it.
    /// A component object appends its host object's path and a "tag" element below it:
    /// `<section key="12"><field key="7"><tag/></field></section>`; arg is passed through.
    virtual pugi::xml_node XMLAppendPath(pugi::xml_node parent, const QVariant& arg) = 0;
    /// The child object of type that element names.
    virtual std::shared_ptr<IQVObject> XMLResolve(const QString& type, pugi::xml_node element) = 0;
    /// The number of child objects of type.
    virtual int32_t XMLCount(pugi::xml_node element, const QString& type) = 0;
    /// Creates a child object of type from element.
    virtual std::shared_ptr<IQVObject> XMLCreate(const QString& type, pugi::xml_node element) = 0;
    /// Deletes the object.
    virtual void XMLDelete(pugi::xml_node element) = 0;
    /// Deletes the child objects of type.
    virtual void XMLDeleteCollection(const QString& type, pugi::xml_node element) = 0;
    /// A copy of the object.
    virtual std::shared_ptr<IQVObject> XMLDuplicate(pugi::xml_node element) = 0;
    /// Moves the object to where element says.
    virtual void XMLMove(pugi::xml_node element) = 0;
    /// Runs a command addressed to this object; the answer is an element of result. The engines
    /// answer "search" and "saveSearchResults" with an empty element of the command's name
    /// under result's document element; any other command raises Error.
    virtual pugi::xml_node XMLDoCommand(pugi::xml_node command, pugi::xml_document& result) = 0;
};

/// An object whose configuration the host saves (engines, the collection type domain field).
class QVSEARCH_EXPORT IQVConfigurationObject : public virtual IQVUnknown {
public:
    /// The same object's IQVObject (the one a save command addresses).
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    /// Appends a save command for the object to commands when its configuration has changed
    /// since it was stored; nothing when it has not.
    virtual void AppendSaveCommand(pugi::xml_document& commands) = 0;
    /// Told that the host's save has completed: the object's configuration is stored.
    virtual void SaveCompleted() = 0;
};

}  // namespace qvsearch
