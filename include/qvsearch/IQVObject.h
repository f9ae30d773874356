#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"

namespace qvsearch {

// An addressable object of the host's object model. Implemented by engines, fields and cells,
// and by the host's own objects (search, field definition, section cell) for Description and
// XMLAppendPath.
class QVSEARCH_EXPORT IQVObject : public virtual IQVUnknown {
public:
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    virtual QString Description(const QVariant& arg) = 0;
    virtual void Save(pugi::xml_node element, const QVariant& other) = 0;
    // Appends the object's XML, written for mode ("export", "storage", ...), to parent.
    virtual void XMLAppendData(pugi::xml_node parent, const QString& mode) = 0;
    // Appends the object's path under parent and returns the node to append below it.
    virtual pugi::xml_node XMLAppendPath(pugi::xml_node parent, const QVariant& arg) = 0;
    virtual std::shared_ptr<IQVObject> XMLResolve(const QString& type, pugi::xml_node element) = 0;
    virtual int32_t XMLCount(pugi::xml_node element, const QString& type) = 0;
    virtual std::shared_ptr<IQVObject> XMLCreate(const QString& type, pugi::xml_node element) = 0;
    virtual void XMLDelete(pugi::xml_node element) = 0;
    virtual void XMLDeleteCollection(const QString& type, pugi::xml_node element) = 0;
    virtual std::shared_ptr<IQVObject> XMLDuplicate(pugi::xml_node element) = 0;
    virtual void XMLMove(pugi::xml_node element) = 0;
    // Runs a command addressed to this object; the answer is an element of result.
    virtual pugi::xml_node XMLDoCommand(pugi::xml_node command, pugi::xml_document& result) = 0;
};

// An object whose configuration the host saves (engines, the collection type domain field).
class QVSEARCH_EXPORT IQVConfigurationObject : public virtual IQVUnknown {
public:
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    virtual void AppendSaveCommand(pugi::xml_document& commands) = 0;
    virtual void SaveCompleted() = 0;
};

}  // namespace qvsearch
