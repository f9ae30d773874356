/*
 * Issues, checks and revokes notebook users' access tokens kept in eln_access_tokens. A token is a
 * random id and a random secret joined by a dot. Only a random per-token salt and the SHA-256 hex
 * of salt plus secret are stored, so the secret exists only in the string Issue returns.
 * Authenticate splits a presented token, finds its unrevoked row by id and compares a recomputed
 * hash. Revoke stamps every live token of a user at once, after which Authenticate no longer finds
 * them.
 */
#include "host/model/AccessTokens.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <array>

#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("AccessTokens");
// Sizes before encoding: 12, 32 and 16 random bytes become 16, 43 and 22 unpadded base64url
// characters, so an issued token is 16 + 1 + 43 = 60 characters.
constexpr qsizetype kIdBytes = 12;
constexpr qsizetype kSecretBytes = 32;
constexpr qsizetype kSaltBytes = 16;

QByteArray RandomBytes(qsizetype count) {
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator* const random = QRandomGenerator::system();
    // bounded(256) yields 0 to 255, one value per byte drawn from the system generator.
    for (qsizetype i = 0; i < count; ++i) bytes[i] = static_cast<char>(random->bounded(256));
    return bytes;
}

QByteArray Url64(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Salt and secret are hashed in their encoded text form, not decoded; Authenticate repeats this
// with the stored salt text.
QByteArray SecretHash(const QByteArray& salt, const QByteArray& secret) {
    return QCryptographicHash::hash(salt + secret, QCryptographicHash::Sha256).toHex();
}

// Every byte is compared whatever differs first, so the time taken tells nothing about where.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace

QString AccessTokens::Issue(const QString& login) {
    const NotebookUser user = NotebookUser::Resolve(mDatabase, login);
    const QByteArray id = Url64(RandomBytes(kIdBytes));
    const QByteArray secret = Url64(RandomBytes(kSecretBytes));
    const QByteArray salt = Url64(RandomBytes(kSaltBytes));
    WriteTransaction transaction(mDatabase);
    mDatabase.Run(QStringLiteral("INSERT INTO eln_access_tokens(token_id, user_key, salt,"
                                 " secret_hash, created, revoked)"
                                 " VALUES(:id, :uKey, :salt, :hash, :now, NULL)"),
                  {{QStringLiteral(":id"), QString::fromLatin1(id)},
                   {QStringLiteral(":uKey"), user.key},
                   {QStringLiteral(":salt"), QString::fromLatin1(salt)},
                   {QStringLiteral(":hash"), QString::fromLatin1(SecretHash(salt, secret))},
                   {QStringLiteral(":now"), QDateTime::currentDateTimeUtc()}},
                  kSource + QStringLiteral("::Issue"));
    transaction.Commit();
    // The secret leaves only here; the row keeps just its hash, so a lost token cannot be shown
    // again.
    return QString::fromLatin1(id + '.' + secret);
}

std::optional<NotebookUser> AccessTokens::Authenticate(const QString& token) {
    const qsizetype dot = token.indexOf(QLatin1Char('.'));
    // dot is -1 without a dot and 0 with an empty id; both, and overlong input, fail before any
    // query runs.
    if (dot <= 0 || token.size() > 256) return std::nullopt;
    const QString id = token.left(dot);
    const QByteArray secret = token.mid(dot + 1).toLatin1();
    const SqlResult rows =
        mDatabase.Run(QStringLiteral("SELECT t.salt, t.secret_hash, u.primary_key, u.login"
                                     " FROM eln_access_tokens t"
                                     " JOIN eln_users u ON u.primary_key = t.user_key"
                                     " WHERE t.token_id = :id AND t.revoked IS NULL"),
                      {{QStringLiteral(":id"), id}}, kSource + QStringLiteral("::Authenticate"));
    // No row means an unknown id or a revoked token; both give nullopt, as a wrong secret does.
    if (rows.Rows().empty()) return std::nullopt;
    const std::vector<QVariant>& row = rows.Rows().front();
    const QByteArray expected = row[1].toString().toLatin1();
    if (!SameBytes(SecretHash(row[0].toString().toLatin1(), secret), expected)) {
        return std::nullopt;
    }
    return NotebookUser{row[2].toInt(), row[3].toString()};
}

int AccessTokens::Revoke(const QString& login) {
    const NotebookUser user = NotebookUser::Resolve(mDatabase, login);
    WriteTransaction transaction(mDatabase);
    const SqlResult revoked =
        mDatabase.Run(QStringLiteral("UPDATE eln_access_tokens SET revoked = :now"
                                     " WHERE user_key = :uKey AND revoked IS NULL"),
                      {{QStringLiteral(":uKey"), user.key},
                       {QStringLiteral(":now"), QDateTime::currentDateTimeUtc()}},
                      kSource + QStringLiteral("::Revoke"));
    transaction.Commit();
    // Counts only tokens that were still live; already revoked ones keep their first revocation
    // time.
    return static_cast<int>(revoked.RowsAffected());
}

}  // namespace qvsearch::host
