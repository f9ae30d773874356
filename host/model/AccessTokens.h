#pragma once

#include <QString>
#include <optional>

#include "host/model/NotebookUser.h"

namespace qvsearch::host {

class Database;

// The access tokens of the HTTP server, kept in the notebook (eln_access_tokens). A token is
// "<id>.<secret>": the id finds its row, the secret proves it. The notebook keeps a random salt
// and the SHA-256 of salt and secret only, so a copy of the notebook gives no usable token; the
// secret holds 256 random bits, which makes a slow hash unnecessary. The check compares hashes
// in constant time.
class AccessTokens {
public:
    // database is borrowed and must outlive the object.
    explicit AccessTokens(Database& database) : mDatabase(database) {}

    // A new token for the user of login, in one transaction; the only time its secret exists
    // outside the caller. Raises Error when there is no such user.
    QString Issue(const QString& login);
    // The user a token acts as; nothing for a malformed, unknown, revoked or wrong token.
    std::optional<NotebookUser> Authenticate(const QString& token);
    // Revokes every token of the user of login; returns how many were revoked.
    int Revoke(const QString& login);

private:
    Database& mDatabase;
};

}  // namespace qvsearch::host
