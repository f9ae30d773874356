/*
 * Builds the readable phrases used in lock and conflict messages by reading the sections,
 * collections, searches, sessions, users and audit tables on demand. Each method runs its own
 * query and falls back to a generic phrase when the row is missing. SessionHolder and Action both
 * go through UserName for the person's name.
 */
#include "host/model/SectionWords.h"

#include <QDateTime>

#include "host/db/Database.h"

namespace qvsearch::host {

namespace {
QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
}  // namespace

QString SectionWords::Section(int32_t sectionKey) {
    const SqlResult rows = mDatabase.Run(
        QStringLiteral("SELECT s.name, c.name, (SELECT MIN(q.title) FROM eln_searches q"
                       " WHERE q.collection_key = s.collection_key)"
                       " FROM eln_sections s, eln_collections c"
                       " WHERE s.primary_key = %1 AND c.section_set_key = s.collection_key")
            .arg(sectionKey),
        {}, QStringLiteral("SectionWords.Section"), 1);
    // An empty result comes from a missing section or from a section whose collection row does not
    // match, and both give the key form.
    if (rows.Rows().empty()) return QStringLiteral("section %1").arg(sectionKey);
    const SqlResult::Row& row = rows.Rows().front();
    const QString section = QStringLiteral("the section ") + Quoted(row.at(0).toString());
    // When several searches share the section's collection, MIN picks the alphabetically first
    // title; with no search at all the subquery is NULL and the collection's name is used instead.
    if (!row.at(2).isNull())
        return section + QStringLiteral(" of the search ") + Quoted(row.at(2).toString());
    return section + QStringLiteral(" of ") + Quoted(row.at(1).toString());
}

QString SectionWords::UserName(int32_t userKey) {
    const SqlResult rows = mDatabase.Run(
        QStringLiteral("SELECT first_name, last_name, login FROM eln_users WHERE primary_key = %1")
            .arg(userKey),
        {}, QStringLiteral("SectionWords.UserName"), 1);
    if (rows.Rows().empty()) return QString();
    const SqlResult::Row& row = rows.Rows().front();
    // Trimming removes the space left by an empty first name, so an empty first name with last
    // name Lovelace and login ada gives "Lovelace (ada)".
    return QStringLiteral("%1 %2 (%3)")
        .arg(row.at(0).toString(), row.at(1).toString(), row.at(2).toString())
        .trimmed();
}

QString SectionWords::SessionHolder(int32_t sessionKey) {
    const SqlResult rows = mDatabase.Run(
        QStringLiteral("SELECT user_key, name FROM eln_sessions WHERE primary_key = %1")
            .arg(sessionKey),
        {}, QStringLiteral("SectionWords.SessionHolder"), 1);
    if (rows.Rows().empty()) return QStringLiteral("another session");
    const SqlResult::Row& row = rows.Rows().front();
    QString user = UserName(row.at(0).toInt());
    if (user.isEmpty()) user = QStringLiteral("another user");
    const QString name = row.at(1).toString();
    return user + (name.isEmpty() ? QStringLiteral(" in another program")
                                  : QStringLiteral(" in the session ") + Quoted(name));
}

QString SectionWords::Action(int32_t actionKey) {
    const SqlResult rows = mDatabase.Run(
        QStringLiteral("SELECT user_key, action_date FROM qva_versions WHERE primary_key = %1")
            .arg(actionKey),
        {}, QStringLiteral("SectionWords.Action"), 1);
    if (rows.Rows().empty()) return QStringLiteral("another user");
    const SqlResult::Row& row = rows.Rows().front();
    QString user = UserName(row.at(0).toInt());
    if (user.isEmpty()) user = QStringLiteral("another user");
    // Stored in UTC; the user reads the wall clock of this machine.
    const QDateTime local = row.at(1).toDateTime().toLocalTime();
    // The quoted 'on' and 'at' are literal text in Qt's format, so the result reads as the user
    // name, then on and the day, then at and the time.
    return user + local.toString(QStringLiteral(" 'on' yyyy-MM-dd 'at' HH:mm"));
}

// Each table's MAX is NULL when the section has no rows there; the outer MAX skips NULLs, and an
// all-NULL result becomes 0 through toInt.
int32_t SectionWords::CriteriaVersion(int32_t sectionKey) {
    // One seek per audit table (their indexes begin with the section key).
    return mDatabase
        .QueryValue(QStringLiteral("SELECT MAX(a) FROM ("
                                   "SELECT MAX(action_key) AS a FROM qva_collection_queries"
                                   " WHERE section_key = %1"
                                   " UNION ALL SELECT MAX(action_key) FROM qva_state_queries"
                                   " WHERE section_key = %1"
                                   " UNION ALL SELECT MAX(action_key) FROM"
                                   " qva_collection_type_queries WHERE section_key = %1) v")
                        .arg(sectionKey))
        .toInt();
}

}  // namespace qvsearch::host
