#include "host/model/query/QueryError.h"

namespace qvsearch::host {

QueryError::QueryError(qsizetype column, const QString& reason)
    : Error(kObjectError, QStringLiteral("qvsearch"),
            QStringLiteral("the query fails at column %1: %2").arg(column).arg(reason)),
      mColumn(column),
      mReason(reason) {}

qsizetype QueryError::ColumnOf(const QString& text, qsizetype index) {
    qsizetype column = 1;
    for (qsizetype i = 0; i < index && i < text.size(); ++i) {
        // The second half of a surrogate pair is the same character as the first.
        if (!text.at(i).isLowSurrogate()) ++column;
    }
    return column + std::max<qsizetype>(0, index - text.size());
}

QString QueryError::CaretLines(const QString& query, qsizetype column, int indent) {
    const QString margin(indent, QLatin1Char(' '));
    // Tabs and line breaks would move the caret away from its character: shown as blanks.
    QString shown = query;
    for (QChar& c : shown) {
        if (c.isSpace()) c = QLatin1Char(' ');
    }
    return margin + shown + QLatin1Char('\n') + margin +
           QString(std::max<qsizetype>(0, column - 1), QLatin1Char(' ')) + QLatin1Char('^') +
           QLatin1Char('\n');
}

}  // namespace qvsearch::host
