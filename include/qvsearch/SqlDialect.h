#pragma once

#include <QString>

#include "qvsearch/Export.h"

namespace qvsearch {

/// The database kinds the component's canonical SQL is translated for.
enum class SqlBackend {
    kSqlite,   ///< SQLite 3.
    kPostgres  ///< PostgreSQL.
};

/// Translates the canonical SQL the component builds (docs/dialect.md) for one backend, so that a
/// host on SQLite or PostgreSQL needs no translator of its own: call Translate on every statement
/// text the component hands to IQVDatabase or IQVCommand, just before it is prepared. The text is
/// read as tokens, never changed inside string literals, quoted names or comments, and keeps the
/// meaning of the canonical text (the grouping of set operations, LIKE without an escape
/// character, the types of the columns of a compound SELECT).
///   both:       MINUS -> EXCEPT
///   SQLite:     a parenthesised query used as a compound operand (before or after UNION,
///               INTERSECT, EXCEPT or MINUS), as an INSERT source (INSERT INTO t(cols) (SELECT ...))
///               or as the only member of an IN list (x IN ((SELECT ...)), which SQLite would read
///               as a scalar subquery) becomes SELECT * FROM (...) AS sN
///   PostgreSQL: LIKE 'pattern' not followed by ESCAPE gets ESCAPE '' (no escape character, as on
///               SQLite); a bare NULL select item of a SELECT that is a member of a compound
///               (UNION, INTERSECT, EXCEPT) becomes CAST(NULL AS INTEGER), since PostgreSQL
///               would type it as text
/// A SqlDialect holds no state besides its backend: one object may translate on any thread.
class QVSEARCH_EXPORT SqlDialect {
public:
    /// A translator for backend.
    explicit SqlDialect(SqlBackend backend) : mBackend(backend) {}
    /// The backend this object translates for.
    SqlBackend GetBackend() const { return mBackend; }
    /// The statement as the backend accepts it; text that is already valid there is returned
    /// unchanged unless it holds one of the canonical forms above.
    QString Translate(const QString& canonical) const;

private:
    SqlBackend mBackend;
};

}  // namespace qvsearch
