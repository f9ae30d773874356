#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace qvsearch::host {

// One criterion of a one-line query, as the parser read it: a field, and how it compares.
// Text fields hold the cell's comparison word and target; date fields hold the local days that
// match as an interval, so that NOT and AND work on days rather than on words.
struct QueryTerm {
    enum class Field { kName, kOwner, kCreated, kModified, kState, kType, kUnannotated };

    Field field = Field::kName;
    QString comparison;  // text fields: "contains", "is", "starts with", "ends with"
    QString target;      // text fields
    // Date fields: the first and last matching day, both included; absent for no bound.
    std::optional<QDate> from;
    std::optional<QDate> to;
    QDate asOf;  // the state field: the local day at whose end the state counts

    qsizetype column = 1;  // where the term begins in the query (from 1)
    QString written;       // the term as the query wrote it, for messages

    bool IsDate() const { return field == Field::kCreated || field == Field::kModified; }
    // The same criterion (the place in the query aside).
    bool SameAs(const QueryTerm& other) const;

    // The field's name in the query language ("name", "created", ...).
    static QString FieldName(Field field);
};

}  // namespace qvsearch::host
