#pragma once

#include <QList>
#include <QString>

namespace qvsearch::oracle {

// What "lower(column) LIKE pattern" means to a user: '%' stands for any run of characters, '_'
// for exactly one character (a Unicode code point, not a UTF-16 unit), every other character for
// itself after Unicode lower-case folding; there is no escape character, so a backslash is an
// ordinary character. Both sides are folded, which makes the match case-insensitive.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);

    bool Matches(const QString& text) const;

private:
    QList<uint> mPattern;
};

}  // namespace qvsearch::oracle
