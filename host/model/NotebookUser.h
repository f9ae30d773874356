#pragma once

#include <QString>
#include <cstdint>

namespace qvsearch::host {

class Database;

// Who a notebook is opened for: one row of eln_users, whose key is the user's grantee key.
//
// SQLite: whoever may open the notebook file may act as any of its users; the file's own
// permissions are the boundary.
//
// PostgreSQL: the server says who connected. The notebook user is the one whose login equals the
// connecting role (session_user). Acting as another notebook user is allowed only to a superuser
// or a member of the administrator role; an administrator who names no user acts as the
// notebook's first user. This keeps a host from acting for someone else; it does not keep a
// role that may read the notebook's tables from reading them directly (the database's own
// privileges do that).
struct NotebookUser {
    // The administrator role of every notebook on a server.
    static constexpr const char* kAdministratorRole = "qvsearch_admin";

    int32_t key = 0;
    QString login;

    // The user to act as: requestedLogin, or for "" the default above. Raises Error when the
    // login is unknown, the notebook has no users, or (PostgreSQL) the connecting role may not
    // act as that user or matches no user.
    static NotebookUser Resolve(Database& database, const QString& requestedLogin);

    // PostgreSQL: adds a notebook user for the connecting role when no user has its login (first
    // name empty, last name the login; no grants). Returns the login added, "" when there was
    // nothing to add or on SQLite.
    static QString AddConnectingRole(Database& database);

    // PostgreSQL: creates the administrator role (NOLOGIN) when it is missing and the connecting
    // role may create roles. Returns whether the role exists afterwards; false on SQLite.
    static bool EnsureAdministratorRole(Database& database);
};

}  // namespace qvsearch::host
