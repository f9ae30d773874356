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

class QVSEARCH_EXPORT IQVSession : public virtual IQVUnknown {
public:
    virtual int32_t Key() const = 0;
};

class QVSEARCH_EXPORT IQVCollectionType : public virtual IQVUnknown {
public:
    virtual int32_t Key() const = 0;
    virtual QString Name() const = 0;
};

// The host's collection types. Lookups return nothing when there is no such type.
class QVSEARCH_EXPORT IQVCollectionTypes : public virtual IQVUnknown {
public:
    virtual int32_t Count() const = 0;
    virtual std::shared_ptr<IQVCollectionType> Item(int32_t position) const = 0;  // 1-based
    virtual std::shared_ptr<IQVCollectionType> ItemByKey(const QString& keyText) const = 0;
    virtual std::shared_ptr<IQVCollectionType> ItemByName(const QString& name) const = 0;
};

// A date-time with its time-zone bias (UTC = value + bias minutes). The value is a zone-free
// calendar value (see Types.h); ZeroDate() means no date.
class QVSEARCH_EXPORT IQVDate : public virtual IQVUnknown {
public:
    virtual QDateTime Value() const = 0;
    virtual void SetValue(const QDateTime& value) = 0;
    virtual int16_t Bias() const = 0;
    virtual void SetBias(int16_t bias) = 0;
};

// Makes command elements and save commands in the host's command documents.
class QVSEARCH_EXPORT IQVCommandBuilder : public virtual IQVUnknown {
public:
    // Creates the command element name ("search", "saveSearchResults", "getData") in document
    // and returns it.
    virtual pugi::xml_node CreateCommand(pugi::xml_document& document, const QString& name) = 0;
    // Appends to commands a command that saves object with the XML the object writes.
    virtual void AppendSaveCommand(std::shared_ptr<IQVObject> object,
                                   pugi::xml_document& commands) = 0;
};

enum MessageIconEnum : int32_t {
    kMessageNone = 0,  // a plain box with its text and an OK button
    kMessageInformation = 64,
    kMessageExclamation = 48,
    kMessageCritical = 16,
};

// How the component reaches the notebook's data (IQVFramework::AccessMode).
enum AccessModeEnum : int32_t {
    kAccessModeThroughHost = 1,  // any mode but 2: the component asks the host ("getData")
    kAccessModeDirect = 2,       // the component reads the database itself
};

// The framework object: what the host gives engines, fields, cells and controls.
class QVSEARCH_EXPORT IQVFramework : public virtual IQVUnknown {
public:
    virtual std::shared_ptr<IQVDatabase> Database() = 0;
    // kAccessModeDirect: the component reads the database itself; any other mode: it asks
    // through "getData".
    virtual int32_t AccessMode() const = 0;
    virtual std::shared_ptr<IQVSession> Session() = 0;
    virtual int32_t UserKey() const = 0;
    virtual QString AccessViewName() const = 0;
    virtual std::shared_ptr<IQVCollectionTypes> CollectionTypes() = 0;
    virtual int32_t OwnerCollectionTypeKey() const = 0;
    // One line of the host's diagnostic log.
    virtual void Log(const QString& line) = 0;
    // Routes a command document; the reply's root element is "result".
    virtual std::shared_ptr<pugi::xml_document> DoCommand(const pugi::xml_document& command) = 0;
    // The value the framework supplies for collection creation.
    virtual QVariant CollectionCreationValue() const = 0;

    // Host services the component creates objects or shows messages through.
    virtual std::shared_ptr<IQVCommandBuilder> NewCommandBuilder() = 0;
    virtual std::shared_ptr<IQVDate> NewDate() = 0;
    // Shows a message box (OK button only); returns when the user has closed it.
    virtual void MessageBox(const QString& text, const QString& title, MessageIconEnum icon) = 0;
    // A new section control (the list of a collection's sections) for a window of the caller's;
    // raises Error when the host has no windows.
    virtual std::shared_ptr<IQVSectionCtl> NewSectionCtl() = 0;
};

}  // namespace qvsearch
