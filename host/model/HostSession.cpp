#include "host/model/HostSession.h"

#include <QDateTime>

#include "host/db/Database.h"
#include "host/model/SectionLocks.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {
QString NowLiteral(const Database& database) {
    return database.SqlLiteral(QDateTime::currentDateTimeUtc(), false);
}
}  // namespace

HostSession::HostSession(int32_t key, int32_t userKey, QString name, bool resumed)
    : mKey(key), mUserKey(userKey), mName(std::move(name)), mResumed(resumed) {}

std::shared_ptr<HostSession> HostSession::Start(Database& database, int32_t userKey,
                                                const QString& name) {
    const int32_t key =
        database.NextKey(QStringLiteral("eln_sessions"), QStringLiteral("primary_key"));
    const QString insert = QStringLiteral(
                               "INSERT INTO eln_sessions(primary_key, user_key, name, "
                               "started, ended) VALUES(%1, %2, %3, %4, NULL)")
                               .arg(key)
                               .arg(userKey);
    if (name.isEmpty()) {
        database.Execute(insert.arg(QStringLiteral("NULL"), NowLiteral(database)));
    } else {
        database.Execute(
            insert.arg(database.ParameterMarker(QStringLiteral(":name")), NowLiteral(database)),
            {{QStringLiteral(":name"), name}});
    }
    return std::shared_ptr<HostSession>(new HostSession(key, userKey, name, false));
}

std::shared_ptr<HostSession> HostSession::Resume(Database& database, int32_t userKey,
                                                 const QString& name) {
    if (name.isEmpty()) {
        throw Error(Error::kObjectError, QStringLiteral("HostSession::Resume"),
                    QStringLiteral("only a named session can be resumed"));
    }
    const QVariant key = database.ParameterQueryValue(
        QStringLiteral("SELECT MAX(primary_key) FROM eln_sessions WHERE user_key = %1"
                       " AND name = %2 AND ended IS NULL")
            .arg(database.ParameterMarker(QStringLiteral(":uKey")),
                 database.ParameterMarker(QStringLiteral(":name"))),
        {{QStringLiteral(":uKey"), userKey}, {QStringLiteral(":name"), name}});
    if (key.isNull()) return Start(database, userKey, name);
    return std::shared_ptr<HostSession>(new HostSession(key.toInt(), userKey, name, true));
}

bool HostSession::IsEnded(Database& database, int32_t sessionKey) {
    const QVariant open = database.ParameterQueryValue(
        QStringLiteral("SELECT COUNT(*) FROM eln_sessions WHERE primary_key = %1"
                       " AND ended IS NULL")
            .arg(database.ParameterMarker(QStringLiteral(":sesKey"))),
        {{QStringLiteral(":sesKey"), sessionKey}});
    return open.toInt() == 0;
}

void HostSession::End(Database& database) {
    const Params key{{QStringLiteral(":sesKey"), mKey}};
    const QString marker = database.ParameterMarker(QStringLiteral(":sesKey"));
    SectionLocks(database, mKey).ReleaseAll();
    database.Execute(QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = ") + marker,
                     key);
    database.Execute(QStringLiteral("UPDATE eln_sessions SET ended = %1 WHERE primary_key = %2"
                                    " AND ended IS NULL")
                         .arg(NowLiteral(database), marker),
                     key);
}

}  // namespace qvsearch::host
