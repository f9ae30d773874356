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

// How the hits of a search combine with the hits the previous search left in the session.
enum JoinTypeEnum : int32_t {
    kJoinTypeReplace = 0,
    kJoinTypeRefineByCollection = 1,
    kJoinTypeRefineBySection = 2,
    kJoinTypeExcludeByCollection = 3,
    kJoinTypeExcludeBySection = 4,
    kJoinTypeAdd = 5,
    kJoinTypeRemove = 6,
};

// Database kinds reported by the host database object.
enum DatabaseKindEnum : int32_t {
    kDatabaseKindSetOperators = 1,  // INTERSECT and MINUS
    kDatabaseKindSubqueries = 2,    // IN / NOT IN subqueries instead of set operators
};

// Named parameters of one statement, in binding order: (":sKey", 12), ...
using Params = std::vector<std::pair<QString, QVariant>>;

// Date-times are zone-free calendar values kept as QDateTime with Qt::UTC: a "local" value is the
// user's wall clock with its bias kept beside it (UTC = local + bias minutes), never converted
// through the machine's own zone. The value 0 of the stored format (1899-12-30 00:00:00) means
// "no date"; an invalid QDateTime means the same.
inline QDateTime ZeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC); }

inline bool IsZeroDate(const QDateTime& value) { return !value.isValid() || value == ZeroDate(); }

// The "data" argument of initialisers and SetData: nothing, a recordset positioned on a row, or
// an XML element. Non-owning for the element: the document that holds it must outlive the call.
class DataArg {
public:
    DataArg() = default;
    DataArg(std::shared_ptr<IQVRecordset> recordset) : mRecordset(std::move(recordset)) {}
    DataArg(pugi::xml_node node) : mNode(node) {}

    bool IsNothing() const { return !mRecordset && !mNode; }
    bool IsRecordset() const { return static_cast<bool>(mRecordset); }
    bool IsElement() const { return mNode.type() == pugi::node_element; }
    const std::shared_ptr<IQVRecordset>& Recordset() const { return mRecordset; }
    pugi::xml_node Node() const { return mNode; }

    // The run-time type name the component tests: "Recordset", "IXMLDOMElement", "IXMLDOMNode"
    // or "Nothing".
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

// Nodes selected from a reply document; keeps the document alive as long as the list.
struct XmlNodeList {
    std::shared_ptr<pugi::xml_document> document;
    std::vector<pugi::xml_node> nodes;
};

}  // namespace qvsearch
