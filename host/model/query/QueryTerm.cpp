/*
 * Compares query terms by criterion and gives each field its name in the query language.
 */
#include "host/model/query/QueryTerm.h"

namespace qvsearch::host {

// column and written are left out, so a term repeated elsewhere in the query is the same
// criterion; an absent date bound equals only another absent bound.
bool QueryTerm::SameAs(const QueryTerm& other) const {
    return field == other.field && comparison == other.comparison && target == other.target &&
           from == other.from && to == other.to && asOf == other.asOf;
}

QString QueryTerm::FieldName(Field field) {
    switch (field) {
        case Field::kName:
            return QStringLiteral("name");
        case Field::kOwner:
            return QStringLiteral("owner");
        case Field::kCreated:
            return QStringLiteral("created");
        case Field::kModified:
            return QStringLiteral("modified");
        case Field::kState:
            return QStringLiteral("state");
        case Field::kType:
            return QStringLiteral("type");
        case Field::kUnannotated:
            return QStringLiteral("unannotated");
    }
    // Returns an empty name for a value that is none of the listed fields.
    return QString();
}

}  // namespace qvsearch::host
