#pragma once

#include <QString>

namespace qvsearch::host {

// One token of a one-line query.
struct QueryToken {
    enum class Kind {
        kEnd,     // no more text
        kOpen,    // (
        kClose,   // )
        kAnd,     // AND
        kOr,      // OR
        kNot,     // NOT
        kField,   // a field name and its operator, written together: "name:", "created>="
        kWord,    // unquoted text
        kPhrase,  // quoted text, without its quotes and with its escapes resolved
    };

    Kind kind = Kind::kEnd;
    QString text;          // kField: the field's name as written; kWord, kPhrase: the text
    QString op;            // kField: ":", "=", "!=", "^=", "$=", "~", "<", ">", "<=" or ">="
    qsizetype column = 1;  // where the token begins (from 1)
    qsizetype index = 0;   // where it begins in UTF-16 units
    qsizetype end = 0;     // one past its last character, in UTF-16 units
};

}  // namespace qvsearch::host
