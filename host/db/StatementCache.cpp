#include "host/db/StatementCache.h"

#include <QRegularExpression>

namespace qvsearch::host {

QString StatementCache::Translated(const QString& statement) {
    const auto found = mTranslations.find(statement);
    if (found != mTranslations.end()) return found->second;
    if (mTranslations.size() >= kLimit) mTranslations.clear();
    return mTranslations.emplace(statement, mDialect.Translate(statement)).first->second;
}

bool StatementCache::IsQueryOrChange(const QString& sql) {
    static const QRegularExpression query(
        QStringLiteral("^\\s*(\\(|SELECT\\b|INSERT\\b|UPDATE\\b|DELETE\\b|WITH\\b|VALUES\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return query.match(sql).hasMatch();
}

bool StatementCache::Keeps(const QString& sql, bool hasParams) const {
    // PostgreSQL prepares only queries and data changes (Qt's driver prepares with the SQL
    // PREPARE), and there a statement without parameters runs in one round trip unprepared,
    // which a first PREPARE would make three.
    return IsQueryOrChange(sql) && (hasParams || mDialect.GetBackend() == Backend::kSqlite);
}

std::unique_ptr<QSqlQuery> StatementCache::Take(const QString& sql) {
    const auto found = mPrepared.find(sql);
    if (found == mPrepared.end()) return nullptr;
    std::unique_ptr<QSqlQuery> query = std::move(found->second);
    mPrepared.erase(found);
    return query;
}

void StatementCache::Keep(const QString& sql, std::unique_ptr<QSqlQuery> query) {
    if (mPrepared.size() >= kLimit) mPrepared.clear();
    mPrepared.emplace(sql, std::move(query));
}

}  // namespace qvsearch::host
