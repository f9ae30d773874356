/*
 * Reads tokens from a borrowed QString by index, and mPosition is its only state. Peek and Next
 * share Read, which skips blanks and classifies a token by its first character. Peek leaves
 * mPosition as it is, and Next moves it to the token's end. NextValue and TakeAt read at mPosition
 * without skipping blanks, so the parser must call them right after the field token for a value to
 * count as attached. Every token's column comes from ColumnOf over the whole text.
 */
#include "host/model/query/QueryLexer.h"

#include <QRegularExpression>

#include "host/model/query/QueryError.h"

namespace qvsearch::host {

namespace {

// "@" ends a word only in a state's value, so "Approved@2024-06-30" splits there; anywhere else
// "@" is part of the word.
bool EndsWord(QChar c, bool stopAtAt) {
    return c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('"') ||
           (stopAtAt && c == QLatin1Char('@'));
}

}  // namespace

qsizetype QueryLexer::SkipBlanks(qsizetype from) const {
    while (from < mText.size() && mText.at(from).isSpace()) ++from;
    return from;
}

QueryToken QueryLexer::Make(QueryToken::Kind kind, qsizetype from, qsizetype end) const {
    QueryToken token;
    token.kind = kind;
    token.index = from;
    token.end = end;
    token.column = QueryError::ColumnOf(mText, from);
    return token;
}

// A backslash takes the next character literally and is dropped. A trailing backslash with nothing
// after it is kept, and the loop then runs into the end of the text. The token's text excludes the
// quotes, and its end is one past the closing quote.
QueryToken QueryLexer::ReadPhrase(qsizetype from) const {
    QString text;
    qsizetype i = from + 1;
    while (i < mText.size() && mText.at(i) != QLatin1Char('"')) {
        if (mText.at(i) == QLatin1Char('\\') && i + 1 < mText.size()) ++i;
        text += mText.at(i);
        ++i;
    }
    // The loop stops only at a closing quote or at the end of the text. Reaching the end means the
    // quote is unclosed, and the error points at the opening quote.
    if (i >= mText.size()) {
        throw QueryError(QueryError::ColumnOf(mText, from),
                         QStringLiteral("the quote that begins here is not closed"));
    }
    QueryToken token = Make(QueryToken::Kind::kPhrase, from, i + 1);
    token.text = text;
    return token;
}

QueryToken QueryLexer::ReadWord(qsizetype from, bool stopAtAt) const {
    qsizetype end = from;
    while (end < mText.size() && !EndsWord(mText.at(end), stopAtAt)) ++end;
    QueryToken token = Make(QueryToken::Kind::kWord, from, end);
    token.text = mText.mid(from, end - from);
    return token;
}

QueryToken QueryLexer::Read(qsizetype from) const {
    from = SkipBlanks(from);
    if (from >= mText.size()) return Make(QueryToken::Kind::kEnd, from, from);
    const QChar c = mText.at(from);
    if (c == QLatin1Char('(')) return Make(QueryToken::Kind::kOpen, from, from + 1);
    if (c == QLatin1Char(')')) return Make(QueryToken::Kind::kClose, from, from + 1);
    if (c == QLatin1Char('"')) return ReadPhrase(from);

    // A field: letters, then an operator at once. The longer operators come first.
    static const QRegularExpression field(
        QStringLiteral("\\G([A-Za-z]+)(!=|\\^=|\\$=|<=|>=|~=|[:=<>~])"));
    // \G anchors the match at from, so a field must begin exactly where the token begins. Listing
    // "<=" before "<" stops "created<=D" from being read as "<" with the value "=D".
    const QRegularExpressionMatch match = field.match(mText, from);
    if (match.hasMatch()) {
        QueryToken token = Make(QueryToken::Kind::kField, from, match.capturedEnd(0));
        token.text = match.captured(1);
        token.op =
            match.captured(2) == QLatin1String("~=") ? QStringLiteral("~") : match.captured(2);
        return token;
    }
    QueryToken word = ReadWord(from, false);
    // Only exact capitals are operators; "and" or "Or" stays a word and so becomes a name search.
    if (word.text == QLatin1String("AND")) word.kind = QueryToken::Kind::kAnd;
    if (word.text == QLatin1String("OR")) word.kind = QueryToken::Kind::kOr;
    if (word.text == QLatin1String("NOT")) word.kind = QueryToken::Kind::kNot;
    return word;
}

QueryToken QueryLexer::Peek() const { return Read(mPosition); }

QueryToken QueryLexer::Next() {
    const QueryToken token = Read(mPosition);
    mPosition = token.end;
    return token;
}

QueryToken QueryLexer::NextValue(bool stopAtAt) {
    // A value must begin at once. A blank, a parenthesis or the end of the text after the operator
    // gives kEnd, which the parser reports as a missing value. A quote there begins a phrase
    // instead.
    if (mPosition >= mText.size() || EndsWord(mText.at(mPosition), stopAtAt)) {
        if (mPosition < mText.size() && mText.at(mPosition) == QLatin1Char('"')) {
            const QueryToken phrase = ReadPhrase(mPosition);
            mPosition = phrase.end;
            return phrase;
        }
        return Make(QueryToken::Kind::kEnd, mPosition, mPosition);
    }
    const QueryToken word = ReadWord(mPosition, stopAtAt);
    mPosition = word.end;
    return word;
}

bool QueryLexer::TakeAt() {
    if (mPosition < mText.size() && mText.at(mPosition) == QLatin1Char('@')) {
        ++mPosition;
        return true;
    }
    return false;
}

qsizetype QueryLexer::NextColumn() const {
    // Used for errors raised before the next token is read, such as the depth limit.
    return QueryError::ColumnOf(mText, SkipBlanks(mPosition));
}

}  // namespace qvsearch::host
