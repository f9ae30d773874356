/*
 * Test fixture and JSON helpers for driving the HTTP API against a demo notebook. SetUp fills the
 * database, picks two users and issues their tokens, and only then starts the server and client;
 * TearDown stops the server before the database fixture goes away. Tests compare two sets of hits
 * for the same criteria, both as multisets of (collection key, section key or 0). AllHits reads
 * hits through the API page by page, and CommandLineHits reads the hits an in-process command-line
 * search produces.
 */
#include "support/ApiTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include "host/demo/DemoNotebookGenerator.h"
#include "host/model/AccessTokens.h"
#include "host/model/FormHold.h"
#include "host/model/HitList.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/Notebook.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::test {

// Compact output keeps request bodies on one line, with no indentation.
QByteArray Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject NameContains(const QString& text) {
    return QJsonObject{{QStringLiteral("name"),
                        QJsonObject{{QStringLiteral("comparison"), QStringLiteral("contains")},
                                    {QStringLiteral("value"), text}}}};
}

QByteArray CriteriaSearch(const QJsonObject& section, const QString& level, const QString& join) {
    return Json(QJsonObject{{QStringLiteral("criteria"),
                             QJsonObject{{QStringLiteral("sections"), QJsonArray{section}}}},
                            {QStringLiteral("level"), level},
                            {QStringLiteral("join"), join}});
}

void ApiTest::SetUp() {
    DatabaseTest::SetUp();
    host::DemoNotebookGenerator::Fill(Db(), Collections(), host::DemoNotebookOptions::kDefaultSeed);
    // The second user's query skips primary key 1 and, among users with equal grant counts, takes
    // the lower key, so the pick is deterministic for a given notebook.
    mLoginA = QStringLiteral("alovelace");
    // The user with the fewest grants: what it may see differs most from the first user's.
    mLoginB =
        Db().QueryValue(QStringLiteral("SELECT u.login FROM eln_users u WHERE u.primary_key <> 1"
                                       " ORDER BY (SELECT COUNT(*) FROM eln_grants g"
                                       " WHERE g.grantee_key = u.primary_key), u.primary_key"))
            .toString();
    // Tokens are written straight into the database before the server starts, so both exist before
    // any request can arrive.
    host::AccessTokens tokens(Db());
    mTokenA = tokens.Issue(mLoginA);
    mTokenB = tokens.Issue(mLoginB);
    mServer = std::make_unique<ApiServerThread>(Settings());
    mHttp = std::make_unique<HttpClient>(mServer->Port());
}

void ApiTest::TearDown() {
    // The server thread is stopped and joined first, so no server work outlives the database the
    // base fixture tears down.
    mServer.reset();
    DatabaseTest::TearDown();
}

int ApiTest::NewSession(const QString& token, const QString& name) {
    const HttpClient::Reply reply = mHttp->Post(QStringLiteral("/api/v1/sessions"),
                                                Json({{QStringLiteral("name"), name}}), token);
    // A failed creation still returns, and the key is then read as 0 when the body has no integer
    // key.
    EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
    return reply.Json().object().value(QStringLiteral("key")).toInt();
}

HitKeys ApiTest::AllHits(const QString& token, int session, int limit, int64_t* total) {
    HitKeys keys;
    QString after;
    // The page cap bounds the loop if the cursor never ends. Each request asks for at most limit
    // hits and passes the previous page's next cursor, percent-encoded, as after.
    for (int pages = 0; pages < 10'000; ++pages) {
        QString target =
            QStringLiteral("/api/v1/sessions/%1/hits?limit=%2").arg(session).arg(limit);
        if (!after.isEmpty()) {
            target +=
                QStringLiteral("&after=") + QString::fromLatin1(QUrl::toPercentEncoding(after));
        }
        const HttpClient::Reply reply = mHttp->Get(target, token);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        const QJsonObject page = reply.Json().object();
        // total is overwritten on every page, so it ends holding the last page's value.
        if (total) *total = page.value(QStringLiteral("total")).toInteger();
        const QJsonArray hits = page.value(QStringLiteral("hits")).toArray();
        EXPECT_LE(hits.size(), limit);
        for (const QJsonValue& hit : hits) {
            const QJsonObject h = hit.toObject();
            // A hit without sectionKey counts as section 0, e.g. {collectionKey: 5} with no
            // sectionKey becomes (5, 0).
            keys.insert({h.value(QStringLiteral("collectionKey")).toInt(),
                         h.value(QStringLiteral("sectionKey")).toInt(0)});
        }
        // Only a null next stops the walk before the page cap.
        if (page.value(QStringLiteral("next")).isNull()) break;
        after = page.value(QStringLiteral("next")).toString();
    }
    return keys;
}

HitKeys ApiTest::CommandLineHits(const QString& login, const host::SectionCriteria& criteria,
                                 host::SearchFormBuilder::Level level) {
    // Opens the notebook in this process as login, under a session named "cli", without going
    // through the HTTP server.
    host::Notebook::Options options;
    options.login = login;
    options.sessionName = QStringLiteral("cli");
    const std::unique_ptr<host::Notebook> notebook = host::Notebook::Open(Settings(), options);
    {
        // The hold lives only while the search is built and run; the block closes it before the
        // hit list is read.
        const host::FormHold hold(notebook->GetFramework());
        host::SearchFormBuilder builder(*notebook);
        const std::shared_ptr<host::HostSearch> search = builder.CommandLineSearch(level);
        pugi::xml_document cells;
        // Criteria become cells under a <cells> root, with times written in UTC, and are set on
        // the form's first section.
        criteria.AppendCells(cells.append_child("cells"), QTimeZone::utc());
        builder.SetCriteria(*search->HostFormNow()->Sections().front(), cells.document_element());
        builder.SetJoinType(*search, kJoinTypeReplace);
        search->Engine()->Search(nullptr);
    }
    HitKeys keys;
    host::HitList(notebook->GetFramework())
        .Read(std::nullopt, [&keys](const host::HitList::Row& row) {
            // A row without a section key maps to 0, the same as in AllHits, so the two multisets
            // compare directly.
            keys.insert({row.collectionKey, row.sectionKey.value_or(0)});
        });
    return keys;
}

}  // namespace qvsearch::test
