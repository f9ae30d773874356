#include <gtest/gtest.h>

#include <QStringList>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/NotebookUser.h"
#include "qvsearch/Error.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::hosttest {
namespace {

// Who a notebook is opened for. The notebook's users are ada (the first) and bob; on PostgreSQL
// the test cluster gets three login roles of its own: a plain one that is a notebook user, an
// administrator (a member of the administrator role) that is not, and a stranger that is
// neither.
class NotebookUserTest : public HostModelTest {
protected:
    void TearDown() override {
        for (const QString& role : mRoles) {
            const std::optional<Error> error = test::CaughtError([&] {
                Db().ExecuteNative(QStringLiteral("DROP OWNED BY %1").arg(role), kSource);
                Db().ExecuteNative(QStringLiteral("DROP ROLE %1").arg(role), kSource);
            });
            if (error) {
                ADD_FAILURE() << "cannot drop the role " << role.toStdString() << ": "
                              << error->ToString().toStdString();
            }
        }
        HostModelTest::TearDown();
    }

    // A login role named after this test's schema, so that parallel tests do not meet, that may
    // work with the notebook's tables.
    QString CreateRole(const QString& purpose) {
        const QString schema = Settings().postgresSchema;
        const QString role = schema + QLatin1Char('_') + purpose;
        Db().ExecuteNative(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role), kSource);
        mRoles << role;
        Db().ExecuteNative(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role),
                           kSource);
        Db().ExecuteNative(
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2")
                .arg(schema, role),
            kSource);
        Db().ExecuteNative(
            QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(schema, role),
            kSource);
        return role;
    }

    // This test's notebook as role sees it. The schema is chosen by the server's search path
    // rather than the schema item: with that item the host runs CREATE SCHEMA IF NOT EXISTS,
    // which PostgreSQL refuses to a role without the CREATE privilege of the database even when
    // the schema exists.
    host::ConnectionSettings As(const QString& role) const {
        host::ConnectionSettings settings = Settings();
        settings.postgresConnInfo +=
            QStringLiteral(" user=%1 options=-csearch_path=%2").arg(role, settings.postgresSchema);
        settings.postgresSchema.clear();
        return settings;
    }

    const QString kSource = QStringLiteral("NotebookUserTest");
    QStringList mRoles;
};

// A row: connecting as role (ignored on SQLite), ask for login ("" for the default user); the
// notebook opens for the user expected, or is refused with an error that says expected.
struct IdentityCase {
    QString role;
    QString login;
    bool refused;
    QString expected;
};

TEST_P(NotebookUserTest, TheConnectingRoleDecidesWhoMayActAsWhom) {
    std::vector<IdentityCase> cases;
    if (!IsPostgres()) {
        // The file's permissions are the boundary: whoever opens it may act as any user.
        cases = {{QString(), QString(), false, QStringLiteral("ada")},
                 {QString(), QStringLiteral("bob"), false, QStringLiteral("bob")}};
        EXPECT_EQ(host::NotebookUser::AddConnectingRole(Db()), QString());
    } else {
        const QString plain = CreateRole(QStringLiteral("plain"));
        const QString administrator = CreateRole(QStringLiteral("admin"));
        const QString stranger = CreateRole(QStringLiteral("stranger"));
        ASSERT_TRUE(host::NotebookUser::EnsureAdministratorRole(Db()));
        Db().ExecuteNative(
            QStringLiteral("GRANT %1 TO %2")
                .arg(QLatin1String(host::NotebookUser::kAdministratorRole), administrator),
            kSource);
        {
            const std::shared_ptr<host::Database> asPlain = host::Database::Open(As(plain));
            EXPECT_EQ(host::NotebookUser::AddConnectingRole(*asPlain), plain);
            EXPECT_EQ(host::NotebookUser::AddConnectingRole(*asPlain), QString());
        }
        const QString notAUser = QStringLiteral("is not a user of this notebook");
        const QString mayNot = QStringLiteral("may not act as the notebook user");
        cases = {
            {plain, QString(), false, plain},
            {plain, plain, false, plain},
            {plain, QStringLiteral("ada"), true, mayNot + QStringLiteral(" \"ada\"")},
            {administrator, QString(), false, QStringLiteral("ada")},
            {administrator, QStringLiteral("bob"), false, QStringLiteral("bob")},
            {administrator, plain, false, plain},
            {stranger, QString(), true, notAUser},
            {stranger, QStringLiteral("bob"), true, mayNot},
        };
    }
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(
            (c.role + QStringLiteral(" as \"") + c.login + QLatin1Char('"')).toStdString());
        const host::ConnectionSettings settings = c.role.isEmpty() ? Settings() : As(c.role);
        QString login;
        const std::optional<Error> error = test::CaughtError([&] {
            host::Notebook::Options options;
            options.login = c.login;
            const std::unique_ptr<host::Notebook> notebook =
                host::Notebook::Open(settings, options);
            login =
                notebook->HostDatabase()
                    .QueryValue(QStringLiteral("SELECT login FROM eln_users WHERE primary_key = %1")
                                    .arg(notebook->Session().UserKey()))
                    .toString();
        });
        if (error) {
            EXPECT_TRUE(c.refused) << error->ToString().toStdString();
            EXPECT_TRUE(error->Description().contains(c.expected))
                << error->Description().toStdString();
        } else {
            EXPECT_FALSE(c.refused) << "opened for " << login.toStdString();
            EXPECT_EQ(login, c.expected);
        }
    }
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(NotebookUserTest);

}  // namespace
}  // namespace qvsearch::hosttest
