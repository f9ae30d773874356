#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "host/model/SearchFormBuilder.h"
#include "host/model/SectionCriteria.h"
#include "support/ApiServerThread.h"
#include "support/DatabaseTest.h"
#include "support/HttpClient.h"

namespace qvsearch::test {

// Hits as (collection key, section key or 0), as many times as listed.
using HitKeys = std::multiset<std::pair<int, int>>;

QByteArray Json(const QJsonObject& object);
// {"name": {"comparison": "contains", "value": text}}
QJsonObject NameContains(const QString& text);
// The body of a search of one section's criteria at a level ("collection", "section").
QByteArray CriteriaSearch(const QJsonObject& section, const QString& level,
                          const QString& join = QStringLiteral("replace"));

// A demo notebook of 300 collections on the test's database (every backend and kind), served by
// a server in this process, with access tokens of two users: the notebook's first user and the
// one with the fewest grants.
class ApiTest : public DatabaseTest {
protected:
    // Collections of the demo notebook.
    virtual int32_t Collections() const { return 300; }
    void SetUp() override;
    void TearDown() override;

    // A new named session of the token's user; its key.
    int NewSession(const QString& token, const QString& name);
    // Every hit of a session, read page by page through the cursor; total gets the total the
    // pages gave.
    HitKeys AllHits(const QString& token, int session, int limit, int64_t* total = nullptr);
    // The hits the command line shows login for one search of these criteria at level.
    HitKeys CommandLineHits(const QString& login, const host::SectionCriteria& criteria,
                            host::SearchFormBuilder::Level level);

    QString mLoginA;
    QString mLoginB;
    QString mTokenA;
    QString mTokenB;
    std::unique_ptr<ApiServerThread> mServer;
    std::unique_ptr<HttpClient> mHttp;
};

}  // namespace qvsearch::test
