#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <utility>
#include <vector>

namespace qvsearch {

class IQVRecordset;

/// @file
/// Value types shared by the host and the component: join types, database kinds, parameters,
/// dates and the data argument of initialisers.

/// How the hits of a search combine with the hits the previous search left in the session (the
/// "joinType" attribute of a "search" command carries the number).
enum JoinTypeEnum : int32_t {
    kJoinTypeReplace = 0,              ///< the new hits replace the session's hits
    kJoinTypeRefineByCollection = 1,   ///< keep the session's hits whose collection is found
    kJoinTypeRefineBySection = 2,      ///< keep the session's hits whose section is found
    kJoinTypeExcludeByCollection = 3,  ///< new hits whose collection was not a hit before
    kJoinTypeExcludeBySection = 4,     ///< new hits whose section was not a hit before
    kJoinTypeAdd = 5,                  ///< the session's hits and the new ones
    kJoinTypeRemove = 6,               ///< the session's hits without the new ones
};

/// Database kinds reported by the host database object (IQVDatabase::DatabaseKind): which SQL
/// shape the engine writes. Any other number behaves as the subquery kind; both give the same
/// hits.
enum DatabaseKindEnum : int32_t {
    kDatabaseKindSetOperators = 1,  ///< INTERSECT and MINUS
    kDatabaseKindSubqueries = 2,    ///< IN / NOT IN subqueries instead of set operators
};

/// Named parameters of one statement, in binding order: (":sKey", 12), ... The names keep their
/// colon; a host binds each to the placeholder its ParameterMarker gave for that name.
using Params = std::vector<std::pair<QString, QVariant>>;

/// Date-times are zone-free calendar values kept as QDateTime with Qt::UTC: a "local" value is the
/// user's wall clock with its bias kept beside it (UTC = local + bias minutes), never converted
/// through the machine's own zone. The value 0 of the stored format (1899-12-30 00:00:00) means
/// "no date"; an invalid QDateTime means the same.
inline QDateTime ZeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC); }

/// True for "no date": the zero date or an invalid QDateTime.
inline bool IsZeroDate(const QDateTime& value) { return !value.isValid() || value == ZeroDate(); }

/// The "data" argument of initialisers and SetData: nothing, a recordset positioned on a row, or
/// an XML element. Non-owning for the element: the document that holds it must outlive the call.
class DataArg {
public:
    /// Nothing: the object reads what it needs itself (or asks the host through "getData").
    DataArg() = default;
    /// A row: the recordset is positioned on the object's row (a criteria row, say).
    DataArg(std::shared_ptr<IQVRecordset> recordset) : mRecordset(std::move(recordset)) {}
    /// An XML node, borrowed for the call: usually the element the object wrote earlier.
    DataArg(pugi::xml_node node) : mNode(node) {}

    /// True when neither a recordset nor a node was given.
    bool IsNothing() const { return !mRecordset && !mNode; }
    /// True when a recordset was given.
    bool IsRecordset() const { return static_cast<bool>(mRecordset); }
    /// True when the node given is an element (not a document, text or attribute node).
    bool IsElement() const { return mNode.type() == pugi::node_element; }
    /// The recordset given, or null.
    const std::shared_ptr<IQVRecordset>& Recordset() const { return mRecordset; }
    /// The node given, or an empty node.
    pugi::xml_node Node() const { return mNode; }

    /// The run-time type name the component tests: "Recordset", "IXMLDOMElement", "IXMLDOMNode"
    /// or "Nothing".
    QString TypeName() const {
        if (mRecordset) return QStringLiteral("Recordset");
        if (IsElement()) return QStringLiteral("IXMLDOMElement");
        if (mNode) return QStringLiteral("IXMLDOMNode");
        return QStringLiteral("Nothing");
    }

private:
    std::shared_ptr<IQVRecordset> mRecordset;
    pugi::xml_node mNode;
};

/// Nodes selected from a reply document; keeps the document alive as long as the list.
struct XmlNodeList {
    std::shared_ptr<pugi::xml_document> document;  ///< the reply the nodes belong to
    std::vector<pugi::xml_node> nodes;             ///< in document order
};

}  // namespace qvsearch
