/*
 * Creates, resumes, lists and ends a user's rows in eln_sessions. Start and Resume both call
 * Insert, which draws a key and inserts an open row; the insert does nothing on a conflict, and
 * Insert then reports 0. Resume first looks for an open row of the name without writing, and only
 * then inserts, rereading the row when another program's insert won. End clears the session's
 * locks and hit list and stamps the end time in one write transaction. The other static helpers
 * only read.
 */
#include "host/model/HostSession.h"

#include <QDateTime>

#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/HitListSearch.h"
#include "host/model/SectionLocks.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

// Only stores the values and touches no database, so Start and Resume build it once the row
// exists.
HostSession::HostSession(int32_t key, int32_t userKey, QString name, bool resumed)
    : mKey(key), mUserKey(userKey), mName(std::move(name)), mResumed(resumed) {}

std::shared_ptr<HostSession> HostSession::Start(Database& database, int32_t userKey,
                                                const QString& name) {
    // Key allocation and insert share one write transaction, which is committed only after the
    // insert has succeeded.
    WriteTransaction transaction(database);
    const int32_t key = Insert(database, userKey, name);
    // A zero key means ON CONFLICT skipped the row.
    if (key == 0) {
        throw Error(Error::kObjectError, QStringLiteral("HostSession::Start"),
                    QStringLiteral("the session \"%1\" is open already").arg(name));
    }
    transaction.Commit();
    // The constructor is private, so std::make_shared cannot reach it; the object is made with new
    // inside the shared_ptr.
    return std::shared_ptr<HostSession>(new HostSession(key, userKey, name, false));
}

std::shared_ptr<HostSession> HostSession::Resume(Database& database, int32_t userKey,
                                                 const QString& name) {
    if (name.isEmpty()) {
        throw Error(Error::kObjectError, QStringLiteral("HostSession::Resume"),
                    QStringLiteral("only a named session can be resumed"));
    }
    // This is the fast path and needs no write transaction: an open row of the name is returned
    // with resumed set to true.
    if (const std::optional<int32_t> open = OpenSession(database, userKey, name)) {
        return std::shared_ptr<HostSession>(new HostSession(*open, userKey, name, true));
    }
    // Another program may start the same session at the same moment: the open name is unique,
    // so one insert wins and the other finds its row.
    WriteTransaction transaction(database);
    int32_t key = Insert(database, userKey, name);
    const bool started = key != 0;
    // When our insert lost, the winner's open row now exists, and it is read back. A result of 0
    // means neither the insert nor the lookup found a row.
    if (!started) key = OpenSession(database, userKey, name).value_or(0);
    if (key == 0) {
        throw Error(
            Error::kObjectError, QStringLiteral("HostSession::Resume"),
            QStringLiteral("the session \"%1\" could neither be started nor found").arg(name));
    }
    transaction.Commit();
    // resumed is true only when another program's insert won. For example, if two runs resume
    // "lab" at once, the run whose insert affected a row gets WasResumed false and the other gets
    // true.
    return std::shared_ptr<HostSession>(new HostSession(key, userKey, name, !started));
}

int32_t HostSession::Insert(Database& database, int32_t userKey, const QString& name) {
    // The key is drawn before the insert, and it goes unused when the insert conflicts.
    const int32_t key =
        database.NextKey(QStringLiteral("eln_sessions"), QStringLiteral("primary_key"));
    const SqlResult inserted = database.Run(
        QStringLiteral("INSERT INTO eln_sessions(primary_key, user_key, name, started, ended)"
                       " VALUES(:key, :uKey, :name, :now, NULL) ON CONFLICT DO NOTHING"),
        {{QStringLiteral(":key"), key},
         {QStringLiteral(":uKey"), userKey},
         {QStringLiteral(":name"), name.isEmpty() ? QVariant() : QVariant(name)},
         {QStringLiteral(":now"), QDateTime::currentDateTimeUtc()}},
        QStringLiteral("HostSession::Start"));
    // RowsAffected is 0 only when the conflict clause dropped the row.
    return inserted.RowsAffected() == 0 ? 0 : key;
}

std::optional<int32_t> HostSession::OpenSession(Database& database, int32_t userKey,
                                                const QString& name) {
    // MAX gives the highest key when several open rows match, and NULL when none do, because MAX
    // over no rows is NULL.
    const QVariant key = database.ParameterQueryValue(
        QStringLiteral("SELECT MAX(primary_key) FROM eln_sessions WHERE user_key = :uKey"
                       " AND name = :name AND ended IS NULL"),
        {{QStringLiteral(":uKey"), userKey}, {QStringLiteral(":name"), name}});
    if (key.isNull()) return std::nullopt;
    return key.toInt();
}

std::vector<HostSession::Named> HostSession::OpenNamed(Database& database, int32_t userKey) {
    const SqlResult rows = database.Run(
        QStringLiteral("SELECT primary_key, name, started FROM eln_sessions WHERE user_key = :uKey"
                       " AND name IS NOT NULL AND ended IS NULL ORDER BY primary_key"),
        {{QStringLiteral(":uKey"), userKey}}, QStringLiteral("HostSession::OpenNamed"));
    std::vector<Named> sessions;
    for (const SqlResult::Row& row : rows.Rows()) {
        // started is kept as the QVariant the driver returned, without conversion.
        sessions.push_back({row[0].toInt(), row[1].toString(), row[2]});
    }
    return sessions;
}

std::optional<QString> HostSession::OpenNameOf(Database& database, int32_t userKey,
                                               int32_t sessionKey) {
    // User, name and open state are all checked in one query, so a wrong user, a NULL name or an
    // ended row all give NULL.
    const QVariant name = database.ParameterQueryValue(
        QStringLiteral("SELECT name FROM eln_sessions WHERE primary_key = :sesKey"
                       " AND user_key = :uKey AND name IS NOT NULL AND ended IS NULL"),
        {{QStringLiteral(":sesKey"), sessionKey}, {QStringLiteral(":uKey"), userKey}});
    if (name.isNull()) return std::nullopt;
    return name.toString();
}

bool HostSession::IsEnded(Database& database, int32_t sessionKey) {
    const QVariant open = database.ParameterQueryValue(
        QStringLiteral("SELECT COUNT(*) FROM eln_sessions WHERE primary_key = %1"
                       " AND ended IS NULL")
            .arg(database.ParameterMarker(QStringLiteral(":sesKey"))),
        {{QStringLiteral(":sesKey"), sessionKey}});
    // COUNT counts the open rows with that key, so it is 0 both for an ended session and for a
    // missing one.
    return open.toInt() == 0;
}

void HostSession::End(Database& database) {
    const Params key{{QStringLiteral(":sesKey"), mKey}};
    WriteTransaction transaction(database);
    // This session's own locks are released through SectionLocks before the blanket delete removes
    // every lock row under the key, including those of other programs in the same session.
    SectionLocks(database, mKey).ReleaseAll();
    // Locks of the session's other programs are void now; their rows go too.
    database.Execute(QStringLiteral("DELETE FROM eln_section_locks WHERE session_key = :sesKey"),
                     key);
    database.Execute(QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = :sesKey"), key);
    // It runs inside the same transaction as the deletes, so it commits or fails together with
    // them.
    HitListSearch(database).SetOfSession(mKey, std::nullopt);
    // The ended IS NULL condition keeps the first end time when End runs twice; on a second run
    // the deletes above also find nothing.
    database.Execute(QStringLiteral("UPDATE eln_sessions SET ended = :now WHERE primary_key ="
                                    " :sesKey AND ended IS NULL"),
                     {{QStringLiteral(":sesKey"), mKey},
                      {QStringLiteral(":now"), QDateTime::currentDateTimeUtc()}});
    transaction.Commit();
}

}  // namespace qvsearch::host
