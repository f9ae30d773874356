#pragma once

#include <QString>

namespace qvsearch::host {

enum class Backend { kSqlite, kPostgres };

// Translates the canonical SQL the component builds for one backend, on tokens: never inside
// string literals, quoted names or comments. The translation keeps the meaning of the canonical
// text (the grouping of set operations, LIKE without an escape character, the types of the
// columns of a compound SELECT).
//   both:       MINUS -> EXCEPT
//   SQLite:     a parenthesised query used as a compound operand (before or after UNION,
//               INTERSECT, EXCEPT or MINUS), as an INSERT source (INSERT INTO t(cols) (SELECT ...))
//               or as the only member of an IN list (x IN ((SELECT ...)), which SQLite would read
//               as a scalar subquery) becomes SELECT * FROM (...) AS sN
//   PostgreSQL: LIKE 'pattern' not followed by ESCAPE gets ESCAPE '' (no escape character, as on
//               SQLite); a bare NULL select item of a SELECT that is a member of a compound
//               (UNION, INTERSECT, EXCEPT) becomes CAST(NULL AS INTEGER), since PostgreSQL
//               would type it as text
class SqlDialect {
public:
    explicit SqlDialect(Backend backend) : mBackend(backend) {}
    Backend GetBackend() const { return mBackend; }
    QString Translate(const QString& canonical) const;

private:
    Backend mBackend;
};

}  // namespace qvsearch::host
