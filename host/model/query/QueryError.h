#pragma once

#include <QString>

#include "qvsearch/Error.h"

namespace qvsearch::host {

// A one-line query that cannot be read or cannot be turned into a search form: where (the
// column, counted in characters from 1) and why. The description names both, so that a caller
// that reports only the error's description still points at the place.
class QueryError : public Error {
public:
    QueryError(qsizetype column, const QString& reason);

    // 1 for the first character of the query; one past its end for a query that stops short.
    qsizetype Column() const { return mColumn; }
    // Why, without the column: `a value is missing after "name:"`.
    const QString& Reason() const { return mReason; }

    // Two lines for a terminal, each ending in a newline: the query, then a caret under the
    // column, both indented by indent spaces.
    static QString CaretLines(const QString& query, qsizetype column, int indent = 2);

    // The column of the character at index (in UTF-16 units, as QString counts) of text: a
    // character outside the Basic Multilingual Plane counts once.
    static qsizetype ColumnOf(const QString& text, qsizetype index);

private:
    qsizetype mColumn;
    QString mReason;
};

}  // namespace qvsearch::host
