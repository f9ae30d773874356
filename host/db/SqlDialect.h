#pragma once

#include <QString>

namespace qvsearch::host {

enum class Backend { kSqlite, kPostgres };

// Translates the canonical SQL the component builds for one backend, on tokens: never inside
// string literals or quoted names.
//   both:       MINUS -> EXCEPT
//   SQLite:     a parenthesised SELECT used as a compound operand or as an INSERT source
//               becomes SELECT * FROM (...) AS sN
//   PostgreSQL: LIKE 'pattern' gets ESCAPE '' (no escape character, as on SQLite); a bare NULL
//               select item of a compound SELECT becomes CAST(NULL AS INTEGER)
class SqlDialect {
public:
    explicit SqlDialect(Backend backend) : mBackend(backend) {}
    Backend GetBackend() const { return mBackend; }
    QString Translate(const QString& canonical) const;

private:
    Backend mBackend;
};

}  // namespace qvsearch::host
