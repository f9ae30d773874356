#pragma once

#include <QString>

#include "host/model/query/QueryToken.h"

namespace qvsearch::host {

// Splits a one-line query into tokens, on demand: the parser says when it wants a field's value,
// which is read differently from the rest (an operator character is part of it, and a state's
// value stops at "@"). Raises QueryError for an unterminated phrase.
//
// Outside a value: blanks separate; "(" and ")" are tokens of their own; "..." is a phrase (a
// backslash takes the next character as it is); a run of letters followed at once by an
// operator is a field; AND, OR and NOT in capitals are operators; anything else up to a blank,
// a parenthesis or a quote is a word.
class QueryLexer {
public:
    // text is borrowed and must outlive the lexer.
    explicit QueryLexer(const QString& text) : mText(text) {}

    // The next token, without taking it.
    QueryToken Peek() const;
    // The next token, taken.
    QueryToken Next();
    // A field's value right after its field token: a phrase, or a word up to a blank, a
    // parenthesis or a quote (and "@" when stopAtAt). kEnd when no value begins here.
    QueryToken NextValue(bool stopAtAt);
    // Takes an "@" that follows at once; whether there was one.
    bool TakeAt();

    // One past the last character taken so far, in UTF-16 units.
    qsizetype Position() const { return mPosition; }
    // The column at which the next token begins, blanks skipped.
    qsizetype NextColumn() const;

private:
    qsizetype SkipBlanks(qsizetype from) const;
    QueryToken Read(qsizetype from) const;
    QueryToken ReadPhrase(qsizetype from) const;
    QueryToken ReadWord(qsizetype from, bool stopAtAt) const;
    QueryToken Make(QueryToken::Kind kind, qsizetype from, qsizetype end) const;

    const QString& mText;
    qsizetype mPosition = 0;
};

}  // namespace qvsearch::host
