#pragma once

#include <QDate>
#include <QString>

#include "host/model/query/QueryLexer.h"
#include "host/model/query/QueryNode.h"

namespace qvsearch::host {

// Reads a one-line query into its syntax tree; raises QueryError at the column of the first
// thing it cannot read. The grammar (NOT binds tighter than AND, AND tighter than OR; terms side
// by side are ANDed):
//
//   query   = or
//   or      = and { "OR" and }
//   and     = unary { ["AND"] unary }
//   unary   = "NOT" unary | "(" or ")" | term
//   term    = field op value | value          a value alone is a name that contains it
//   value   = word | "phrase"
//   state   = "state" op value ["@" day]      at the end of that local day (default: today)
//
// Fields and operators: name, owner, type, state take ":" (name: contains; the others: is),
// "=" (is), "~" (contains), "^=" (starts with), "$=" (ends with); created and modified take
// ":" or "=" (on that day), "<", ">", "<=", ">=" with a day as YYYY-MM-DD; "!=" is NOT "=";
// "is:unannotated" (or "unannotated:true") is the search for versions that lack their annotation.
class QueryParser {
public:
    // The longest query read, in characters, and the deepest nesting of parentheses and NOTs.
    static constexpr qsizetype kMaxLength = 2000;
    static constexpr int kMaxDepth = 32;

    // today is the as-of day of a state without "@" (a local day). text is borrowed and must
    // outlive the parser.
    QueryParser(const QString& text, const QDate& today);

    [[nodiscard]] QueryNode Parse();

private:
    QueryNode ParseOr(int depth);
    QueryNode ParseAnd(int depth);
    QueryNode ParseUnary(int depth);
    QueryNode ParseTerm(const QueryToken& token);
    QueryTerm FieldTerm(const QueryToken& fieldToken);
    void ReadText(QueryTerm& term, const QueryToken& fieldToken, const QString& value);
    void ReadDate(QueryTerm& term, const QueryToken& fieldToken, const QueryToken& value);
    QDate Day(const QueryToken& value, const QString& what) const;
    QString Written(qsizetype from) const;
    // Whether token can begin an operand of AND.
    static bool BeginsOperand(const QueryToken& token);

    const QString& mText;
    const QDate mToday;
    QueryLexer mLexer;
};

}  // namespace qvsearch::host
