/*
 * Decides which row of eln_users a connection acts for, and on PostgreSQL prepares the users and
 * roles behind that decision. UserOf looks up a login, KnownUser raises Error when it is missing,
 * FirstUser takes the user with the lowest key, and ConnectingRole and IsAdministrator ask the
 * server about the connection. On SQLite, or for an administrator, Resolve honours any login;
 * otherwise it gives only the row named like the connecting role. AddConnectingRole and
 * EnsureAdministratorRole each tolerate another process doing the same work at the same moment.
 */
#include "host/model/NotebookUser.h"

#include <optional>

#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

// This is the prefix for the procedure names in errors raised here.
const QString kSource = QStringLiteral("NotebookUser");

// The user of a login, if there is one.
std::optional<NotebookUser> UserOf(Database& database, const QString& login) {
    const std::shared_ptr<IQVRecordset> rows = database.OpenParameterRecordset(
        QStringLiteral("SELECT primary_key, login FROM eln_users WHERE login = ") +
            database.ParameterMarker(QStringLiteral(":login")),
        {{QStringLiteral(":login"), login}});
    std::optional<NotebookUser> user;
    // Only the first row is read; the row count is never checked.
    if (!rows->AtEnd()) {
        user = NotebookUser{rows->Field(QStringLiteral("primary_key")).toInt(),
                            rows->Field(QStringLiteral("login")).toString()};
    }
    // The recordset is closed before the result is returned, whether or not a row was found.
    rows->Close();
    return user;
}

NotebookUser KnownUser(Database& database, const QString& login) {
    std::optional<NotebookUser> user = UserOf(database, login);
    if (!user) {
        throw Error(Error::kObjectError, kSource + QStringLiteral("::Resolve"),
                    QStringLiteral("there is no user with the login \"%1\"").arg(login));
    }
    return *user;
}

NotebookUser FirstUser(Database& database) {
    // The subquery picks the lowest primary key; when eln_users is empty the whole query yields
    // NULL.
    const QVariant login =
        database.QueryValue(QStringLiteral("SELECT login FROM eln_users WHERE primary_key = "
                                           "(SELECT MIN(primary_key) FROM eln_users)"));
    if (login.isNull()) {
        throw Error(Error::kObjectError, kSource + QStringLiteral("::Resolve"),
                    QStringLiteral("the notebook has no users"));
    }
    // The login is read back through KnownUser so that key and login come from one lookup.
    return KnownUser(database, login.toString());
}

QString ConnectingRole(Database& database) {
    // session_user is the role that authenticated, which SET ROLE does not change. The cast makes
    // the driver return text.
    return database.QueryValue(QStringLiteral("SELECT CAST(session_user AS VARCHAR(64))"))
        .toString();
}

// A superuser, or a member of the administrator role (directly or through other roles).
bool IsAdministrator(Database& database) {
    // The CASE yields 1 or 0. pg_has_role with MEMBER also counts membership inherited through
    // other roles. When no row matches session_user, the value is NULL, and toInt then gives 0.
    const QVariant administrator = database.ParameterQueryValue(
        QStringLiteral("SELECT CASE WHEN r.rolsuper OR EXISTS (SELECT 1 FROM pg_roles a"
                       " WHERE a.rolname = ") +
            database.ParameterMarker(QStringLiteral(":admin")) +
            QStringLiteral(" AND pg_has_role(session_user, a.oid, 'MEMBER'))"
                           " THEN 1 ELSE 0 END FROM pg_roles r WHERE r.rolname = session_user"),
        {{QStringLiteral(":admin"), QString::fromLatin1(NotebookUser::kAdministratorRole)}});
    return administrator.toInt() == 1;
}

}  // namespace

NotebookUser NotebookUser::Resolve(Database& database, const QString& requestedLogin) {
    // Without PostgreSQL there is no server identity, so any known login is accepted and "" means
    // the first user.
    if (database.GetBackend() != Backend::kPostgres) {
        return requestedLogin.isEmpty() ? FirstUser(database) : KnownUser(database, requestedLogin);
    }
    if (IsAdministrator(database)) {
        return requestedLogin.isEmpty() ? FirstUser(database) : KnownUser(database, requestedLogin);
    }
    const QString role = ConnectingRole(database);
    const QString administrators = QStringLiteral("a superuser or a member of the role %1")
                                       .arg(QLatin1String(NotebookUser::kAdministratorRole));
    // For example, the role ann that asks for "" or for "ann" gets ann's row; the same role asking
    // for "bob" reaches the error below.
    if (requestedLogin.isEmpty() || requestedLogin == role) {
        if (std::optional<NotebookUser> own = UserOf(database, role)) return *own;
        throw Error(Error::kObjectError, kSource + QStringLiteral("::Resolve"),
                    QStringLiteral("the database role \"%1\" is not a user of this notebook: a "
                                   "notebook user's login is the role it connects as (%2 may "
                                   "act as any notebook user with --user)")
                        .arg(role, administrators));
    }
    throw Error(Error::kObjectError, kSource + QStringLiteral("::Resolve"),
                QStringLiteral("the database role \"%1\" may not act as the notebook user \"%2\": "
                               "only %3 may act as another notebook user")
                    .arg(role, requestedLogin, administrators));
}

QString NotebookUser::AddConnectingRole(Database& database) {
    // On SQLite nothing is added and "" is returned.
    if (database.GetBackend() != Backend::kPostgres) return QString();
    const QString role = ConnectingRole(database);
    WriteTransaction transaction(database);
    // The existence check runs inside the write transaction; an existing user returns "" before
    // anything is inserted.
    if (UserOf(database, role)) return QString();
    // Users and groups share the grantee key space. Another program may add the same role at
    // the same moment: its login is unique, and the second insert does nothing.
    database.Run(QStringLiteral("INSERT INTO eln_users(primary_key, login, first_name, last_name)"
                                " VALUES(:key, CAST(session_user AS VARCHAR(64)), '',"
                                " CAST(session_user AS VARCHAR(64))) ON CONFLICT DO NOTHING"),
                 {{QStringLiteral(":key"),
                   database.NextKey(QStringLiteral("eln_users"), QStringLiteral("primary_key"))}},
                 kSource + QStringLiteral("::AddConnectingRole"));
    // The role is returned even when the conflict clause skipped the insert because another
    // program added the same login first.
    transaction.Commit();
    return role;
}

bool NotebookUser::EnsureAdministratorRole(Database& database) {
    if (database.GetBackend() != Backend::kPostgres) return false;
    const QString role = QString::fromLatin1(kAdministratorRole);
    // The check runs both before and after the attempt to create the role.
    const auto exists = [&database, &role] {
        return database
                   .ParameterQueryValue(
                       QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ") +
                           database.ParameterMarker(QStringLiteral(":admin")),
                       {{QStringLiteral(":admin"), role}})
                   .toInt() > 0;
    };
    if (exists()) return true;
    // This asks about current_user rather than session_user: creation needs superuser or
    // CREATEROLE on the role in effect.
    const bool mayCreate =
        database
            .QueryValue(QStringLiteral("SELECT CASE WHEN rolsuper OR rolcreaterole THEN 1 ELSE 0 "
                                       "END FROM pg_roles WHERE rolname = current_user"))
            .toInt() == 1;
    // The role name is put into the statement text because CREATE ROLE takes no bind parameters.
    // The DO block swallows a duplicate error raised by a concurrent creation.
    if (!mayCreate) return false;
    // Another process may create it at the same moment.
    database.ExecuteNative(QStringLiteral("DO $$BEGIN CREATE ROLE %1 NOLOGIN; EXCEPTION WHEN "
                                          "duplicate_object OR unique_violation THEN NULL; END$$")
                               .arg(role),
                           kSource + QStringLiteral("::EnsureAdministratorRole"));
    // pg_roles is asked again, so the result is true as well when another process created the role
    // while this block ignored the error.
    return exists();
}

}  // namespace qvsearch::host
