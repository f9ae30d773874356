#pragma once

#include <QSqlQuery>
#include <QString>
#include <cstddef>
#include <map>
#include <memory>

#include "host/db/Backend.h"

namespace qvsearch::host {

// The statements one connection keeps prepared, by their text as the backend gets it, and the
// translations of the canonical statements that led to them. A search runs the same statements
// every time (the form's sections, the scratch table, the session's hits), and a statement
// prepared afresh costs SQLite a compilation and PostgreSQL a parse, a plan and two more round
// trips (prepare, deallocate). A statement in use is taken out, so a statement run while the
// same text runs gets its own.
class StatementCache {
public:
    explicit StatementCache(Backend backend) : mDialect(backend) {}

    // The statement as the backend gets it (SqlDialect::Translate), remembered: a statement's
    // translation never changes.
    QString Translated(const QString& statement);

    // Whether a statement is kept prepared after it ran: queries and data changes (with
    // parameters, on PostgreSQL). Anything else may change what a kept statement refers to:
    // Forget() them before it runs.
    bool Keeps(const QString& sql, bool hasParams) const;
    static bool IsQueryOrChange(const QString& sql);

    // The kept statement of sql, taken out of the cache; nothing when there is none.
    std::unique_ptr<QSqlQuery> Take(const QString& sql);
    void Keep(const QString& sql, std::unique_ptr<QSqlQuery> query);
    void Forget() { mPrepared.clear(); }

private:
    // How many statements a connection keeps; past that it forgets them all and starts again
    // (the statements of searches with new criteria are one-offs).
    static constexpr std::size_t kLimit = 64;

    const SqlDialect mDialect;
    std::map<QString, std::unique_ptr<QSqlQuery>> mPrepared;
    std::map<QString, QString> mTranslations;
};

}  // namespace qvsearch::host
