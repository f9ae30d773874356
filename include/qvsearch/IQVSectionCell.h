#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <pugixml.hpp>

#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"
#include "qvsearch/Types.h"

namespace qvsearch {

class IQVObject;
class IQVCommand;
class IQVHostSectionCell;

// The component's cell behind one criterion of a search form, as the host sees it.
class QVSEARCH_EXPORT IQVSectionCell : public virtual IQVUnknown {
public:
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    virtual void Terminate() = 0;
    virtual bool Saved() const = 0;
    virtual void SetSaved(bool saved) = 0;
    virtual void AppendSaveCommand(pugi::xml_document& commands) = 0;
    // kind: "initialize", "xml"; any other kind is ignored.
    virtual void SetData(const QString& kind, const DataArg& data) = 0;
};

class QVSEARCH_EXPORT IQVSectionCellObject : public virtual IQVUnknown {
public:
    virtual std::shared_ptr<IQVHostSectionCell> SectionCell() = 0;
    virtual void SaveCompleted(const QVariant& arg) = 0;
};

// A cell that contributes a SELECT yielding collection keys (or an empty clause).
class QVSEARCH_EXPORT IQVCollectionQueryCell : public virtual IQVUnknown {
public:
    virtual void SetClause(IQVCommand& command, QString& clause) = 0;
};

// A section-level cell of the host: its SELECT yields section keys.
class QVSEARCH_EXPORT IQVSectionQueryCell : public virtual IQVUnknown {
public:
    virtual void SetClause(IQVCommand& command, QString& clause) = 0;
};

}  // namespace qvsearch
