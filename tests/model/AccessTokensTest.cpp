#include <gtest/gtest.h>

#include <QStringList>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/model/AccessTokens.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::hosttest {
namespace {

// The access tokens of the HTTP server: a token names its user, the notebook keeps no secret, and
// every token that is not exactly an issued, unrevoked one is refused.
class AccessTokensTest : public HostModelTest {};

TEST_P(AccessTokensTest, ATokenNamesItsUserAndNothingElseAuthenticates) {
    host::AccessTokens tokens(Db());
    const QString ada = tokens.Issue(QStringLiteral("ada"));
    const QString bob = tokens.Issue(QStringLiteral("bob"));
    ASSERT_NE(ada, bob);
    const std::optional<host::NotebookUser> asAda = tokens.Authenticate(ada);
    ASSERT_TRUE(asAda);
    EXPECT_EQ(asAda->login, QStringLiteral("ada"));
    ASSERT_TRUE(tokens.Authenticate(bob));
    EXPECT_EQ(tokens.Authenticate(bob)->login, QStringLiteral("bob"));

    // The notebook keeps the id and a hash, never the secret.
    const QString secret = ada.mid(ada.indexOf(u'.') + 1);
    EXPECT_EQ(Db().ParameterQueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_access_tokens"
                                                      " WHERE secret_hash = :s OR salt = :s"),
                                       {{QStringLiteral(":s"), secret}})
                  .toInt(),
              0);

    const QString id = ada.left(ada.indexOf(u'.'));
    QString flipped = secret;
    flipped[0] = flipped[0] == u'A' ? u'B' : u'A';
    const QString bobId = bob.left(bob.indexOf(u'.'));
    for (const QString& wrong : QStringList{
             QString(), QStringLiteral("."), id, id + u'.', id + u'.' + flipped,
             id + u'.' + secret.left(secret.size() - 1), id + u'.' + secret + u'x',
             bobId + u'.' + secret, u'.' + secret, QStringLiteral("x' OR '1'='1.") + secret,
             id + QStringLiteral(".") + secret.toUpper(), QString(300, u'a') + u'.' + secret}) {
        SCOPED_TRACE(wrong.left(80).toStdString());
        EXPECT_FALSE(tokens.Authenticate(wrong));
    }

    // Revoking is per user: ada's tokens stop working, bob's do not.
    EXPECT_EQ(tokens.Revoke(QStringLiteral("ada")), 1);
    EXPECT_FALSE(tokens.Authenticate(ada));
    EXPECT_TRUE(tokens.Authenticate(bob));
    EXPECT_EQ(tokens.Revoke(QStringLiteral("ada")), 0);
}

TEST_P(AccessTokensTest, NoTokenForAUserTheNotebookDoesNotHave) {
    host::AccessTokens tokens(Db());
    EXPECT_TRUE(
        test::CaughtError([&] { static_cast<void>(tokens.Issue(QStringLiteral("nobody"))); }));
    EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_access_tokens")).toInt(), 0);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(AccessTokensTest);

}  // namespace
}  // namespace qvsearch::hosttest
