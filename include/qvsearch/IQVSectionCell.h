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

/// @file
/// The criteria cells: one per criterion column of each section of a search form.

/// The component's cell behind one criterion of a search form, as the host sees it. Made by a
/// field (IQVField::QVSectionCell) and owned by the host's section cell, which terminates it.
class QVSEARCH_EXPORT IQVSectionCell : public virtual IQVUnknown {
public:
    /// The cell itself through its root interface (what IQVHostSectionCell::Object returns).
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    /// The cell's IQVObject (path: the host cell's path and `<tag/>`); save commands name it.
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    /// Drops the framework and the host section cell (the cycle cell -> host cell -> cell).
    /// Call before the field that made it is terminated. Never throws.
    virtual void Terminate() = 0;
    /// Whether the criteria the cell holds are the stored ones (false after an edit until the
    /// host's save has run; always true for the join type, which stores nothing).
    virtual bool Saved() const = 0;
    /// Sets the saved flag; the host clears it when a save it ran was rolled back.
    virtual void SetSaved(bool saved) = 0;
    /// Appends a save command for the cell to commands when it is not saved; nothing otherwise.
    virtual void AppendSaveCommand(pugi::xml_document& commands) = 0;
    /// kind: "initialize", "xml"; any other kind is ignored.
    /// "initialize" reads data (a criteria row, the cell's element or nothing) and marks the
    /// cell saved; "xml" takes the criteria of an element (raising error 91 for nothing and 13
    /// for a recordset) and leaves it unsaved when they differ.
    virtual void SetData(const QString& kind, const DataArg& data) = 0;
};

/// The cell as its host section cell sees it while it saves.
class QVSEARCH_EXPORT IQVSectionCellObject : public virtual IQVUnknown {
public:
    /// The host section cell the cell belongs to (null after Terminate).
    virtual std::shared_ptr<IQVHostSectionCell> SectionCell() = 0;
    /// Told that the host's save has completed; the cell marks itself saved. arg is unused.
    virtual void SaveCompleted(const QVariant& arg) = 0;
};

/// A cell that contributes a SELECT yielding collection keys (or an empty clause).
class QVSEARCH_EXPORT IQVCollectionQueryCell : public virtual IQVUnknown {
public:
    /// Sets clause to a SELECT (canonical dialect) whose one column is collection keys, or to ""
    /// when the cell's criteria are off; parameters it needs are added to command. Values a
    /// user typed enter as literals through IQVDatabase::SqlLiteral.
    virtual void SetClause(IQVCommand& command, QString& clause) = 0;
};

/// A section-level cell of the host: its SELECT yields section keys.
class QVSEARCH_EXPORT IQVSectionQueryCell : public virtual IQVUnknown {
public:
    /// Sets clause to a SELECT whose one column is section keys, or "" for no criterion; a host
    /// cell implements it to take part in a section search.
    virtual void SetClause(IQVCommand& command, QString& clause) = 0;
};

}  // namespace qvsearch
