/*
 * Parses by recursive descent, ParseOr over ParseAnd over ParseUnary, so NOT binds tightest, then
 * AND (written or implied by putting operands side by side), then OR. ParseUnary hands terms to
 * ParseTerm. ParseTerm builds a bare name-contains term, or through FieldTerm a field term whose
 * value is read in the lexer's value mode; "!=" becomes NOT over the "=" term. Dates become
 * inclusive from and to bounds, and state terms get an as-of day. The text length is capped at
 * kMaxLength before any lexing. Nesting is capped at kMaxDepth, counting parentheses and NOTs.
 * Each term's written text is the slice from its field to the lexer's position.
 */
#include "host/model/query/QueryParser.h"

#include <QRegularExpression>
#include <map>

#include "host/model/query/QueryError.h"
#include "qvsearch/CriteriaWords.h"

namespace qvsearch::host {

namespace {

using Field = QueryTerm::Field;
using Kind = QueryToken::Kind;

// Listed in the error for an unknown field.
const QString kFieldList =
    QStringLiteral("name, owner, created, modified, state, type, or is:unannotated");

std::optional<Field> FieldOf(const QString& word) {
    static const std::map<QString, Field> fields{
        {QStringLiteral("name"), Field::kName},
        {QStringLiteral("owner"), Field::kOwner},
        {QStringLiteral("created"), Field::kCreated},
        {QStringLiteral("modified"), Field::kModified},
        {QStringLiteral("state"), Field::kState},
        {QStringLiteral("type"), Field::kType},
        {QStringLiteral("unannotated"), Field::kUnannotated},
        {QStringLiteral("is"), Field::kUnannotated},
    };
    // Field names ignore case. "is" and "unannotated" both map to kUnannotated, and FieldTerm
    // tells them apart by the field token's own text.
    const auto found = fields.find(word.toLower());
    return found == fields.end() ? std::nullopt : std::optional<Field>(found->second);
}

// The cell's comparison word of a text field's operator; empty for an operator of dates.
QString TextComparison(Field field, const QString& op) {
    // ":" means contains for a name and is for every other text field.
    if (op == QLatin1String(":")) {
        return field == Field::kName ? QString(kComparisonContains) : QString(kComparisonIs);
    }
    // "!=" maps to is because ParseTerm wraps the term in a NOT.
    if (op == QLatin1String("=") || op == QLatin1String("!=")) return kComparisonIs;
    if (op == QLatin1String("~")) return kComparisonContains;
    if (op == QLatin1String("^=")) return kComparisonStartsWith;
    if (op == QLatin1String("$=")) return kComparisonEndsWith;
    // The date operators "<", ">", "<=" and ">=" fall through to here, and ReadText rejects them
    // for text fields.
    return QString();
}

QueryNode TermNode(const QueryTerm& term) {
    QueryNode node;
    node.kind = QueryNode::Kind::kTerm;
    node.column = term.column;
    node.term = term;
    return node;
}

QueryNode OperatorNode(QueryNode::Kind kind, qsizetype column, QueryNode left, QueryNode right) {
    QueryNode node;
    node.kind = kind;
    node.column = column;
    // a AND b AND c is one AND of three: flattened, so the tree stays shallow.
    if (left.kind == kind) {
        node.operands = std::move(left.operands);
    } else {
        node.operands.push_back(std::move(left));
    }
    node.operands.push_back(std::move(right));
    return node;
}

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

}  // namespace

QueryParser::QueryParser(const QString& text, const QDate& today)
    : mText(text), mToday(today), mLexer(text) {}

QueryNode QueryParser::Parse() {
    // The length is counted in UTF-16 units, and the error points one past the limit.
    if (mText.size() > kMaxLength) {
        throw QueryError(kMaxLength + 1,
                         QStringLiteral("the query is longer than %1 characters").arg(kMaxLength));
    }
    // A query of blanks only is empty too.
    if (mLexer.Peek().kind == Kind::kEnd) throw QueryError(1, QStringLiteral("the query is empty"));
    QueryNode root = ParseOr(0);
    const QueryToken rest = mLexer.Peek();
    // ParseAnd stops only at OR, ")" or the end, and ParseOr consumes every OR. Anything left over
    // is therefore an unmatched ")".
    if (rest.kind != Kind::kEnd) {
        throw QueryError(rest.column, QStringLiteral("this \")\" closes no \"(\""));
    }
    return root;
}

bool QueryParser::BeginsOperand(const QueryToken& token) {
    // Any of these right after an operand starts another operand, which is joined by an implied
    // AND.
    return token.kind == Kind::kNot || token.kind == Kind::kOpen || token.kind == Kind::kField ||
           token.kind == Kind::kWord || token.kind == Kind::kPhrase;
}

QueryNode QueryParser::ParseOr(int depth) {
    QueryNode node = ParseAnd(depth);
    while (mLexer.Peek().kind == Kind::kOr) {
        const QueryToken op = mLexer.Next();
        node = OperatorNode(QueryNode::Kind::kOr, op.column, std::move(node), ParseAnd(depth));
    }
    return node;
}

QueryNode QueryParser::ParseAnd(int depth) {
    QueryNode node = ParseUnary(depth);
    while (true) {
        const QueryToken next = mLexer.Peek();
        // A written AND is consumed here. For an implied AND the token is left for ParseUnary, and
        // the node takes that token's column.
        if (next.kind == Kind::kAnd) {
            mLexer.Next();
        } else if (!BeginsOperand(next)) {
            break;
        }
        node = OperatorNode(QueryNode::Kind::kAnd, next.column, std::move(node), ParseUnary(depth));
    }
    return node;
}

QueryNode QueryParser::ParseUnary(int depth) {
    // Checked before the token is read, so the column is that of the token that would nest too
    // deep.
    if (depth >= kMaxDepth) {
        throw QueryError(
            mLexer.NextColumn(),
            QStringLiteral("the query nests deeper than %1 parentheses and NOTs").arg(kMaxDepth));
    }
    const QueryToken token = mLexer.Next();
    switch (token.kind) {
        case Kind::kNot: {
            QueryNode node;
            node.kind = QueryNode::Kind::kNot;
            node.column = token.column;
            // NOT NOT a is allowed; Expand flips the flag twice.
            node.operands.push_back(ParseUnary(depth + 1));
            return node;
        }
        case Kind::kOpen: {
            QueryNode inner = ParseOr(depth + 1);
            const QueryToken close = mLexer.Next();
            // For "(a" the token is kEnd, and the message points at the end and names the "(" it
            // lacks.
            if (close.kind != Kind::kClose) {
                throw QueryError(close.column,
                                 QStringLiteral("a \")\" is missing for the \"(\" at column %1")
                                     .arg(token.column));
            }
            // Parentheses leave no node of their own.
            return inner;
        }
        case Kind::kField:
        case Kind::kWord:
        case Kind::kPhrase:
            return ParseTerm(token);
        case Kind::kAnd:
        case Kind::kOr:
            // For example "AND name:x" or "a OR OR b".
            throw QueryError(token.column,
                             QStringLiteral("a term is missing before %1").arg(token.text));
        case Kind::kClose:
            throw QueryError(token.column, QStringLiteral("a term is missing before this \")\""));
        case Kind::kEnd:
            break;
    }
    // Only kEnd gets here, as in "a AND" or a trailing NOT.
    throw QueryError(token.column, QStringLiteral("a term is missing at the end"));
}

// Includes the operator, the value and any "@day", because FieldTerm calls this after reading all
// of them.
QString QueryParser::Written(qsizetype from) const {
    // The lexer stands where the term ends.
    return mText.mid(from, mLexer.Position() - from);
}

QueryNode QueryParser::ParseTerm(const QueryToken& token) {
    if (token.kind != Kind::kField) {
        // A value alone: a name that contains it.
        if (token.text.isEmpty()) {
            throw QueryError(token.column, QStringLiteral("the quoted text is empty"));
        }
        QueryTerm term;
        term.field = Field::kName;
        term.comparison = kComparisonContains;
        term.target = token.text;
        term.column = token.column;
        // For a phrase the written text keeps its quotes.
        term.written = mText.mid(token.index, token.end - token.index);
        return TermNode(term);
    }
    const QueryTerm term = FieldTerm(token);
    // name!=x becomes NOT over name with comparison is; the normalizer then rejects it for text
    // fields and turns it into before-or-after for dates.
    if (token.op != QLatin1String("!=")) return TermNode(term);
    QueryNode negation;
    negation.kind = QueryNode::Kind::kNot;
    negation.column = term.column;
    negation.operands.push_back(TermNode(term));
    return negation;
}

QueryTerm QueryParser::FieldTerm(const QueryToken& fieldToken) {
    const std::optional<Field> field = FieldOf(fieldToken.text);
    if (!field) {
        throw QueryError(fieldToken.column,
                         QStringLiteral("%1 is not a field (the fields are %2; quote a text to "
                                        "find it in names)")
                             .arg(Quoted(fieldToken.text), kFieldList));
    }
    QueryTerm term;
    term.field = *field;
    term.column = fieldToken.column;
    // Only a state's value stops at "@".
    const QueryToken value = mLexer.NextValue(*field == Field::kState);
    if (value.kind == Kind::kEnd) {
        throw QueryError(value.column, QStringLiteral("a value is missing after %1")
                                           .arg(Quoted(fieldToken.text + fieldToken.op)));
    }
    if (term.IsDate()) {
        ReadDate(term, fieldToken, value);
    } else if (*field == Field::kUnannotated) {
        // Accepts is:unannotated, or unannotated:true or yes, in any case and only with ":" or
        // "=". unannotated:false is rejected.
        const QString flag = value.text.toLower();
        const bool isForm = fieldToken.text.toLower() == QLatin1String("is");
        const bool on = isForm ? flag == QLatin1String("unannotated")
                               : flag == QLatin1String("true") || flag == QLatin1String("yes");
        if (!on || (fieldToken.op != QLatin1String(":") && fieldToken.op != QLatin1String("="))) {
            throw QueryError(fieldToken.column,
                             isForm ? QStringLiteral("is: takes only \"unannotated\"")
                                    : QStringLiteral("unannotated: takes only true (the search "
                                                     "cannot ask for annotated versions)"));
        }
    } else {
        // Only an empty phrase reaches this, as in name:"".
        if (value.text.isEmpty()) {
            throw QueryError(value.column, QStringLiteral("the text to compare with is empty"));
        }
        ReadText(term, fieldToken, value.text);
        if (*field == Field::kState) {
            // The as-of day defaults to the parser's today. The "@" must follow the value at once;
            // with a blank before it, "@2024-06-30" is read later as a separate word and searched
            // for in names.
            term.asOf = mToday;
            if (mLexer.TakeAt()) {
                const QueryToken day = mLexer.NextValue(false);
                if (day.kind == Kind::kEnd) {
                    throw QueryError(day.column, QStringLiteral("a day (YYYY-MM-DD) is missing "
                                                                "after \"@\""));
                }
                term.asOf = Day(day, QStringLiteral("\"@\""));
            }
        }
    }
    term.written = Written(fieldToken.index);
    return term;
}

void QueryParser::ReadText(QueryTerm& term, const QueryToken& fieldToken, const QString& value) {
    term.comparison = TextComparison(term.field, fieldToken.op);
    if (term.comparison.isEmpty()) {
        // A field's text is ASCII letters only, so adding its length to its column gives the
        // operator's column.
        throw QueryError(fieldToken.column + fieldToken.text.size(),
                         QStringLiteral("%1 compares with :, =, !=, ~, ^= or $=, not %2")
                             .arg(QueryTerm::FieldName(term.field), Quoted(fieldToken.op)));
    }
    term.target = value;
}

void QueryParser::ReadDate(QueryTerm& term, const QueryToken& fieldToken, const QueryToken& value) {
    const QString& op = fieldToken.op;
    const bool known = op == QLatin1String(":") || op == QLatin1String("=") ||
                       op == QLatin1String("!=") || op == QLatin1String("<") ||
                       op == QLatin1String(">") || op == QLatin1String("<=") ||
                       op == QLatin1String(">=");
    if (!known) {
        throw QueryError(fieldToken.column + fieldToken.text.size(),
                         QStringLiteral("%1 compares with :, =, !=, <, >, <= or >=, not %2")
                             .arg(QueryTerm::FieldName(term.field), Quoted(op)));
    }
    const QDate day = Day(value, QueryTerm::FieldName(term.field));
    // Strict operators become inclusive bounds: created<2024-03-05 sets to 2024-03-04, and
    // created>2024-03-05 sets from 2024-03-06. ":", "=" and "!=" set both bounds to the day.
    if (op == QLatin1String("<")) {
        term.to = day.addDays(-1);
    } else if (op == QLatin1String(">")) {
        term.from = day.addDays(1);
    } else if (op == QLatin1String("<=")) {
        term.to = day;
    } else if (op == QLatin1String(">=")) {
        term.from = day;
    } else {
        term.from = day;
        term.to = day;
    }
}

QDate QueryParser::Day(const QueryToken& value, const QString& what) const {
    // The pattern demands four, two and two digits. QDate::fromString then gives an invalid date
    // for an impossible day such as 2024-02-30, and that is reported with the same message.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate day = shape.match(value.text).hasMatch()
                          ? QDate::fromString(value.text, QStringLiteral("yyyy-MM-dd"))
                          : QDate();
    if (!day.isValid()) {
        throw QueryError(
            value.column,
            QStringLiteral("%1 wants a day as YYYY-MM-DD, not %2").arg(what, Quoted(value.text)));
    }
    return day;
}

}  // namespace qvsearch::host
