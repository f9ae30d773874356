// The HTTP API through real HTTP against a server the test starts in this process, on every
// backend and database kind: every endpoint, the refusals and errors (which write nothing and
// leave the server serving), and two users who never see each other's sessions and see exactly
// the sections the command line shows them.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrl>
#include <memory>
#include <set>

#include "host/demo/DemoNotebookGenerator.h"
#include "host/model/AccessTokens.h"
#include "host/model/FormHold.h"
#include "host/model/HitList.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormBuilder.h"
#include "host/model/SectionCriteria.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/ApiServerThread.h"
#include "support/ApiTest.h"
#include "support/DatabaseTest.h"
#include "support/HttpClient.h"
#include "support/TableSnapshot.h"

namespace qvsearch::test {
namespace {

// The fixture comes entirely from ApiTest: the two users' logins and tokens, mHttp, mServer,
// NewSession, AllHits, CriteriaSearch and CommandLineHits.
class ApiServerTest : public ApiTest {};

// One pass covers every endpoint in dependency order. The stored search's key, the session key,
// the command-line search key taken from a search reply, and a field key each come from an earlier
// step.
TEST_P(ApiServerTest, EveryEndpointAnswers) {
    const HttpClient& http = *mHttp;
    const HttpClient::Reply me = http.Get(QStringLiteral("/api/v1/me"), mTokenA);
    ASSERT_EQ(me.status, 200) << me.body.toStdString();
    EXPECT_EQ(me.Json().object().value(QStringLiteral("login")).toString(), mLoginA);

    const HttpClient::Reply searches = http.Get(QStringLiteral("/api/v1/searches"), mTokenA);
    ASSERT_EQ(searches.status, 200);
    QJsonObject stored;
    // The demo collection search is found by its title. If several searches share that title, the
    // last one in the listing is used.
    for (const QJsonValue& s : searches.Json().array()) {
        if (s.toObject().value(QStringLiteral("title")).toString() ==
            host::DemoNotebookGenerator::CollectionSearchTitle()) {
            stored = s.toObject();
        }
    }
    ASSERT_FALSE(stored.isEmpty()) << searches.body.toStdString();
    const int searchKey = stored.value(QStringLiteral("key")).toInt();
    EXPECT_EQ(stored.value(QStringLiteral("level")).toString(), QStringLiteral("collection"));

    const HttpClient::Reply form =
        http.Get(QStringLiteral("/api/v1/searches/%1").arg(searchKey), mTokenA);
    ASSERT_EQ(form.status, 200);
    EXPECT_FALSE(form.Json().object().value(QStringLiteral("sections")).toArray().isEmpty());

    // NewSession creates the session. Posting the same name again must resume it with status 200,
    // not 201, and return the same key.
    const int session = NewSession(mTokenA, QStringLiteral("bench 1"));
    // Resuming the name gives the same session.
    const HttpClient::Reply again =
        http.Post(QStringLiteral("/api/v1/sessions"),
                  Json({{QStringLiteral("name"), QStringLiteral("bench 1")}}), mTokenA);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.Json().object().value(QStringLiteral("key")).toInt(), session);
    const HttpClient::Reply sessions = http.Get(QStringLiteral("/api/v1/sessions"), mTokenA);
    ASSERT_EQ(sessions.status, 200);
    bool listed = false;
    for (const QJsonValue& s : sessions.Json().array()) {
        listed |= s.toObject().value(QStringLiteral("key")).toInt() == session;
    }
    EXPECT_TRUE(listed) << sessions.body.toStdString();

    // A stored search, then criteria refining it.
    const HttpClient::Reply ranStored =
        http.Post(QStringLiteral("/api/v1/sessions/%1/search").arg(session),
                  Json({{QStringLiteral("search"), searchKey}}), mTokenA);
    // The stored search fills the session. The criteria search that follows joins "add", so its
    // count covers both searches.
    ASSERT_EQ(ranStored.status, 200) << ranStored.body.toStdString();
    const HttpClient::Reply ran =
        http.Post(QStringLiteral("/api/v1/sessions/%1/search").arg(session),
                  CriteriaSearch(NameContains(QStringLiteral("e")), QStringLiteral("collection"),
                                 QStringLiteral("add")),
                  mTokenA);
    ASSERT_EQ(ran.status, 200) << ran.body.toStdString();
    const int64_t count = ran.Json().object().value(QStringLiteral("count")).toInteger();
    // More than three hits guarantees that pages of two really do page. For example, a count of 7
    // is read as pages of 2, 2, 2 and 1.
    ASSERT_GT(count, 3);

    // Pages of every size give the same hits, and as many as the count.
    int64_t total = 0;
    // AllHits follows the cursor page by page with the given limit and reports the listing's total
    // through the pointer.
    const HitKeys byTwo = AllHits(mTokenA, session, 2, &total);
    EXPECT_EQ(total, count);
    EXPECT_EQ(static_cast<int64_t>(byTwo.size()), count);
    EXPECT_EQ(AllHits(mTokenA, session, 1000), byTwo);
    // Sorted by name, descending: the same hits, in order.
    const HttpClient::Reply sorted = http.Get(
        QStringLiteral("/api/v1/sessions/%1/hits?limit=1000&sort=name&order=desc").arg(session),
        mTokenA);
    ASSERT_EQ(sorted.status, 200);
    const QJsonArray sortedHits = sorted.Json().object().value(QStringLiteral("hits")).toArray();
    ASSERT_EQ(sortedHits.size(), count);
    // Each neighbouring pair is compared case-insensitively. A result of zero or more at every
    // step means the names never rise, which is descending order.
    for (qsizetype i = 1; i < sortedHits.size(); ++i) {
        EXPECT_GE(sortedHits[i - 1]
                      .toObject()
                      .value(QStringLiteral("name"))
                      .toString()
                      .compare(sortedHits[i].toObject().value(QStringLiteral("name")).toString(),
                               Qt::CaseInsensitive),
                  0);
    }

    // CSV: streamed (chunked), complete, a line per hit after the header.
    const HttpClient::Reply csv =
        http.Get(QStringLiteral("/api/v1/sessions/%1/hits.csv").arg(session), mTokenA);
    ASSERT_EQ(csv.status, 200);
    EXPECT_TRUE(csv.chunked);
    EXPECT_TRUE(csv.complete);
    EXPECT_TRUE(csv.Header("content-type").startsWith("text/csv"));
    // The header line plus one line per hit each end in CRLF. For example, 7 hits give 8 CRLFs.
    EXPECT_EQ(csv.body.count("\r\n"), count + 1);
    EXPECT_TRUE(csv.body.startsWith("collectionKey,name,"));

    const HttpClient::Reply saved =
        http.Post(QStringLiteral("/api/v1/sessions/%1/save").arg(session), {}, mTokenA);
    // Saving an empty body creates a collection (201) holding exactly the session's hits, under a
    // new positive collection key.
    ASSERT_EQ(saved.status, 201) << saved.body.toStdString();
    EXPECT_EQ(saved.Json().object().value(QStringLiteral("count")).toInteger(), count);
    EXPECT_GT(saved.Json().object().value(QStringLiteral("collectionKey")).toInt(), 0);

    // The criteria history of the search the criteria went into, and a rerun as of a version.
    const int commandLineSearch = ran.Json().object().value(QStringLiteral("search")).toInt();
    const HttpClient::Reply history =
        http.Get(QStringLiteral("/api/v1/searches/%1/history").arg(commandLineSearch), mTokenA);
    ASSERT_EQ(history.status, 200);
    const QJsonArray versions = history.Json().array();
    ASSERT_FALSE(versions.isEmpty());
    const int lastVersion = versions.last().toObject().value(QStringLiteral("version")).toInt();
    const HttpClient::Reply rerun =
        http.Post(QStringLiteral("/api/v1/sessions/%1/search").arg(session),
                  Json({{QStringLiteral("search"), commandLineSearch},
                        {QStringLiteral("asOfVersion"), lastVersion}}),
                  mTokenA);
    ASSERT_EQ(rerun.status, 200) << rerun.body.toStdString();

    // The domain of a field: read, set, read back.
    const int field = Db().QueryValue(QStringLiteral("SELECT MIN(primary_key) FROM eln_fields"
                                                     " WHERE class_name LIKE '%CTypeDomainField'"))
                          .toInt();
    // The field is the one with the lowest primary key whose class name ends in CTypeDomainField.
    // Its domain is read, narrowed to its first type, and read back.
    const QString domainPath = QStringLiteral("/api/v1/fields/%1/domain").arg(field);
    const HttpClient::Reply domain = http.Get(domainPath, mTokenA);
    ASSERT_EQ(domain.status, 200) << domain.body.toStdString();
    const QJsonArray types = domain.Json().object().value(QStringLiteral("types")).toArray();
    // At least two types are needed so that setting only the first one changes the domain, which
    // the read-back then confirms.
    ASSERT_GE(types.size(), 2);
    const HttpClient::Reply set = http.Send(
        "PUT", domainPath, Json({{QStringLiteral("types"), QJsonArray{types.first()}}}), mTokenA);
    ASSERT_EQ(set.status, 200) << set.body.toStdString();
    EXPECT_EQ(
        http.Get(domainPath, mTokenA).Json().object().value(QStringLiteral("types")).toArray(),
        QJsonArray{types.first()});

    // The description of the API and the page need no token.
    const HttpClient::Reply openApi = http.Get(QStringLiteral("/api/v1/openapi.json"), {});
    ASSERT_EQ(openApi.status, 200);
    const QJsonObject paths = openApi.Json().object().value(QStringLiteral("paths")).toObject();
    // Each endpoint used above must appear in the OpenAPI document's paths under the "/api/v1"
    // prefix.
    for (const char* path :
         {"/me", "/searches", "/searches/{key}", "/searches/{key}/history", "/sessions",
          "/sessions/{key}/search", "/sessions/{key}/hits", "/sessions/{key}/hits.csv",
          "/sessions/{key}/save", "/fields/{key}/domain"}) {
        EXPECT_TRUE(paths.contains(QStringLiteral("/api/v1") + QLatin1String(path))) << path;
    }
    // The root page is fetched without a token and must be served as HTML.
    const HttpClient::Reply page = http.Get(QStringLiteral("/"), {});
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.Header("content-type").startsWith("text/html"));
}

// Each Refusal is one row of the refusal table: a request described by method, target, body and
// token, together with the status it must get.
struct Refusal {
    // The name is used as the row's SCOPED_TRACE, so a failure shows which refusal broke.
    const char* name;
    QByteArray method;
    const char* target;  // %1: a session of the first user, %2: one of the second user
    // The body is sent as raw bytes, which lets a row carry malformed JSON or an oversized
    // payload.
    QByteArray body;
    int token;  // 0: none, 1: the first user's, 2: a made-up one
    // This is the exact HTTP status the reply must have.
    int status;
};

TEST_P(ApiServerTest, RefusalsWriteNothingAndTheServerKeepsServing) {
    // Each user gets a session of their own. The search in "own" gives the final check hits to
    // find once all refusals have run.
    const int own = NewSession(mTokenA, QStringLiteral("own"));
    const int others = NewSession(mTokenB, QStringLiteral("others"));
    ASSERT_EQ(
        mHttp
            ->Post(QStringLiteral("/api/v1/sessions/%1/search").arg(own),
                   CriteriaSearch(NameContains(QStringLiteral("a")), QStringLiteral("collection")),
                   mTokenA)
            .status,
        200);
    // This valid body is reused by rows whose only fault lies elsewhere: missing credentials,
    // another user's session, or the 2 MiB of padding in front of it.
    const QByteArray good =
        CriteriaSearch(NameContains(QStringLiteral("a")), QStringLiteral("collection"));
    const std::vector<Refusal> refusals{
        {"no credentials", "GET", "/api/v1/me", {}, 0, 401},
        {"a made-up token", "GET", "/api/v1/searches", {}, 2, 401},
        {"no credentials for a search", "POST", "/api/v1/sessions/%1/search", good, 0, 401},
        {"another user's session", "GET", "/api/v1/sessions/%2/hits", {}, 1, 404},
        {"a search in another user's session", "POST", "/api/v1/sessions/%2/search", good, 1, 404},
        {"saving another user's session", "POST", "/api/v1/sessions/%2/save", {}, 1, 404},
        {"no such session", "GET", "/api/v1/sessions/99999/hits", {}, 1, 404},
        {"a session that is no number", "GET", "/api/v1/sessions/x'--/hits", {}, 1, 404},
        {"malformed JSON", "POST", "/api/v1/sessions/%1/search", "{\"criteria\": [", 1, 400},
        {"JSON that is no object", "POST", "/api/v1/sessions/%1/search", "[1, 2]", 1, 400},
        {"an unknown criterion", "POST", "/api/v1/sessions/%1/search",
         "{\"criteria\":{\"sections\":[{\"colour\":{\"value\":\"red\"}}]}}", 1, 400},
        {"an unknown comparison", "POST", "/api/v1/sessions/%1/search",
         "{\"criteria\":{\"sections\":[{\"name\":{\"comparison\":\"like\",\"value\":\"a\"}}]}}", 1,
         400},
        {"an unknown join type", "POST", "/api/v1/sessions/%1/search",
         "{\"criteria\":{\"sections\":[{\"name\":{\"value\":\"a\"}}]},\"join\":\"merge\"}", 1, 400},
        {"an unknown level", "POST", "/api/v1/sessions/%1/search",
         "{\"criteria\":{\"sections\":[{\"name\":{\"value\":\"a\"}}]},\"level\":\"row\"}", 1, 400},
        {"a malformed day", "POST", "/api/v1/sessions/%1/search",
         "{\"criteria\":{\"sections\":[{\"created\":{\"comparison\":\"is after\",\"day\":"
         "\"2024-13-01'\"}}]}}",
         1, 400},
        {"no criteria", "POST", "/api/v1/sessions/%1/search", "{\"criteria\":{\"sections\":[{}]}}",
         1, 400},
        {"no such stored search", "POST", "/api/v1/sessions/%1/search", "{\"search\": 99999}", 1,
         422},
        {"a text with a NUL character", "POST", "/api/v1/sessions/%1/search",
         "{\"criteria\":{\"sections\":[{\"name\":{\"value\":\"a\\u0000' OR 1=1\"}}]}}", 1, 400},
        {"a page too large", "GET", "/api/v1/sessions/%1/hits?limit=100000", {}, 1, 400},
        {"a page of no size", "GET", "/api/v1/sessions/%1/hits?limit=0", {}, 1, 400},
        {"a cursor of another listing", "GET", "/api/v1/sessions/%1/hits?after=p5", {}, 1, 400},
        {"a forged cursor", "GET", "/api/v1/sessions/%1/hits?after=k1'%20OR%201=1", {}, 1, 400},
        {"an unknown sort", "GET", "/api/v1/sessions/%1/hits?sort=password", {}, 1, 400},
        {"an oversized body", "POST", "/api/v1/sessions/%1/search",
         QByteArray(2 * 1024 * 1024, ' ') + good, 1, 413},
        {"a wrong method", "DELETE", "/api/v1/sessions/%1/hits", {}, 1, 405},
        {"nothing there", "GET", "/api/v1/collections", {}, 1, 404},
        {"an unknown domain type", "PUT", "/api/v1/fields/%3/domain",
         "{\"types\":[\"No Such Type'; --\"]}", 1, 422},
    };
    // This field's key replaces "%3" in the domain row, so that row fails only because of the
    // unknown type name.
    const int field = Db().QueryValue(QStringLiteral("SELECT MIN(primary_key) FROM eln_fields"
                                                     " WHERE class_name LIKE '%CTypeDomainField'"))
                          .toInt();
    // The caller's standing session of requests that name none exists from the first of them.
    ASSERT_EQ(mHttp->Get(QStringLiteral("/api/v1/searches"), mTokenA).status, 200);
    // The snapshot is taken after the standing session already exists. As a result, the first
    // request's creation of that session does not appear as a difference.
    const TableSnapshot before = TableSnapshot::Take(Db());
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        // Placeholders are filled in from the row's target. For example, with others equal to 12,
        // "/api/v1/sessions/%2/hits" becomes "/api/v1/sessions/12/hits".
        const QString target = QString::fromLatin1(refusal.target)
                                   .replace(QLatin1String("%1"), QString::number(own))
                                   .replace(QLatin1String("%2"), QString::number(others))
                                   .replace(QLatin1String("%3"), QString::number(field));
        // Token 2 keeps the real token up to and including its first '.', then appends "forged".
        // For example, "abc.def" becomes "abc.forged". If the token has no '.', indexOf gives -1,
        // left(0) is empty, and the token is just "forged".
        const QString token = refusal.token == 1   ? mTokenA
                              : refusal.token == 2 ? mTokenA.left(mTokenA.indexOf(u'.') + 1) +
                                                         QStringLiteral("forged")
                                                   : QString();
        const HttpClient::Reply reply = mHttp->Send(refusal.method, target, refusal.body, token);
        EXPECT_EQ(reply.status, refusal.status) << reply.body.toStdString();
        // Every refusal must carry an error object with a non-empty description, a numeric number
        // and a non-empty source.
        const QJsonObject error = reply.Json().object().value(QStringLiteral("error")).toObject();
        EXPECT_FALSE(error.value(QStringLiteral("description")).toString().isEmpty())
            << reply.body.toStdString();
        EXPECT_TRUE(error.value(QStringLiteral("number")).isDouble());
        EXPECT_FALSE(error.value(QStringLiteral("source")).toString().isEmpty());
        // Each 401 must also tell the client, through WWW-Authenticate, to use a Bearer token.
        if (refusal.status == 401) {
            EXPECT_TRUE(reply.Header("www-authenticate").startsWith("Bearer"));
        }
    }
    const TableSnapshot after = TableSnapshot::Take(Db());
    // A failure prints the row-level differences between the two snapshots.
    EXPECT_TRUE(before == after) << after.DifferencesFrom(before).toStdString();

    // Still serving, with the hits the session had.
    int64_t total = 0;
    // Reading the own session's hits after all refusals shows that the server still answers and
    // that the session kept its earlier search.
    AllHits(mTokenA, own, 50, &total);
    EXPECT_GT(total, 0);
}

TEST_P(ApiServerTest, TwoUsersSeeOnlyTheirOwnSessionsAndWhatTheCommandLineShowsThem) {
    // The same session name used by two users must give two distinct sessions.
    const int a = NewSession(mTokenA, QStringLiteral("shared name"));
    const int b = NewSession(mTokenB, QStringLiteral("shared name"));
    EXPECT_NE(a, b);
    // The lambda collects the keys of every session listed for the given token.
    const auto sessionKeys = [this](const QString& token) {
        std::set<int> keys;
        for (const QJsonValue& s :
             mHttp->Get(QStringLiteral("/api/v1/sessions"), token).Json().array()) {
            keys.insert(s.toObject().value(QStringLiteral("key")).toInt());
        }
        return keys;
    };
    EXPECT_TRUE(sessionKeys(mTokenA).contains(a));
    EXPECT_FALSE(sessionKeys(mTokenA).contains(b));
    EXPECT_TRUE(sessionKeys(mTokenB).contains(b));
    EXPECT_FALSE(sessionKeys(mTokenB).contains(a));

    // A section search of the same criteria for both: each sees the sections of the collections
    // it has been granted, exactly as the command line shows them.
    host::SectionCriteria criteria;
    // This is the command-line form of NameContains("e"), used below to compute each user's
    // expected section hits.
    criteria.name = host::SectionCriteria::Text{QStringLiteral("contains"), QStringLiteral("e")};
    const QByteArray search =
        CriteriaSearch(NameContains(QStringLiteral("e")), QStringLiteral("section"));
    ASSERT_EQ(
        mHttp->Post(QStringLiteral("/api/v1/sessions/%1/search").arg(a), search, mTokenA).status,
        200);
    ASSERT_EQ(
        mHttp->Post(QStringLiteral("/api/v1/sessions/%1/search").arg(b), search, mTokenB).status,
        200);
    const HitKeys hitsA = AllHits(mTokenA, a, 500);
    const HitKeys hitsB = AllHits(mTokenB, b, 500);
    // Each user's API hits must equal what the command line shows that login at section level.
    EXPECT_EQ(hitsA, CommandLineHits(mLoginA, criteria, host::SearchFormBuilder::Level::kSections));
    EXPECT_EQ(hitsB, CommandLineHits(mLoginB, criteria, host::SearchFormBuilder::Level::kSections));
    // The two users are expected to be granted different collections, so identical hit lists here
    // would mean grants were ignored.
    EXPECT_NE(hitsA, hitsB);

    // Neither lists, nor reads, the other's command-line searches (their titles name sessions).
    const auto titles = [this](const QString& token) {
        // All visible search titles are joined with newlines. Neither user's titles may contain
        // the other user's login.
        QStringList list;
        for (const QJsonValue& s :
             mHttp->Get(QStringLiteral("/api/v1/searches"), token).Json().array()) {
            list << s.toObject().value(QStringLiteral("title")).toString();
        }
        return list.join(u'\n');
    };
    EXPECT_FALSE(titles(mTokenA).contains(mLoginB));
    EXPECT_FALSE(titles(mTokenB).contains(mLoginA));
}

TEST_P(ApiServerTest, AFailedRequestLeavesNothingForTheNextOne) {
    const int session = NewSession(mTokenA, QStringLiteral("s"));
    const QString searchPath = QStringLiteral("/api/v1/sessions/%1/search").arg(session);
    // The "buffer" search sets the hits that the failed request must leave in place and that the
    // refinement must narrow.
    ASSERT_EQ(mHttp
                  ->Post(searchPath,
                         CriteriaSearch(NameContains(QStringLiteral("buffer")),
                                        QStringLiteral("collection")),
                         mTokenA)
                  .status,
              200);
    const HitKeys first = AllHits(mTokenA, session, 100);
    // A request that fails (a stored search that is not there), then a refinement: it refines
    // the hits the session had before the failure.
    const HttpClient::Reply failed = mHttp->Post(
        searchPath,
        Json({{QStringLiteral("search"), 99999}, {QStringLiteral("join"), QStringLiteral("add")}}),
        mTokenA);
    // A stored search that does not exist is refused with 422, even with "add". The session keeps
    // exactly its earlier hits.
    EXPECT_EQ(failed.status, 422);
    EXPECT_EQ(AllHits(mTokenA, session, 100), first);
    ASSERT_EQ(
        mHttp
            ->Post(searchPath,
                   CriteriaSearch(NameContains(QStringLiteral("e")), QStringLiteral("collection"),
                                  QStringLiteral("refine-collection")),
                   mTokenA)
            .status,
        200);
    const HitKeys refined = AllHits(mTokenA, session, 100);
    EXPECT_FALSE(refined.empty());
    // A refinement can only narrow the hits, so every refined hit must come from the hits before
    // the failure.
    for (const auto& hit : refined) EXPECT_TRUE(first.contains(hit));
}

// A search's section locks are given back before its reply leaves, so that the client's next
// request (or another program it tells) never finds them still held.
TEST_P(ApiServerTest, ASearchHasGivenBackItsLocksWhenItsReplyArrives) {
    const int session = NewSession(mTokenA, QStringLiteral("locks"));
    const QString searchPath = QStringLiteral("/api/v1/sessions/%1/search").arg(session);
    // Twenty searches alternate between "e" for even i and "buffer" for odd i. After each reply,
    // the eln_section_locks table must be empty.
    for (int i = 0; i < 20; ++i) {
        const HttpClient::Reply reply = mHttp->Post(
            searchPath,
            CriteriaSearch(NameContains(i % 2 ? QStringLiteral("buffer") : QStringLiteral("e")),
                           QStringLiteral("collection")),
            mTokenA);
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        ASSERT_EQ(
            Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_section_locks")).toLongLong(),
            0)
            << "after search " << i;
    }
}

// Clients that hang up before their search is answered: the reply has nowhere to go, and the
// server goes on serving (it used to write into the socket it had deleted on the hang-up).
TEST_P(ApiServerTest, ClientsThatHangUpBeforeTheReplyLeaveTheServerServing) {
    const int session = NewSession(mTokenA, QStringLiteral("gone"));
    const QByteArray body =
        CriteriaSearch(NameContains(QStringLiteral("e")), QStringLiteral("section"));
    // A raw HTTP/1.1 request is built by hand so the socket can be dropped as soon as the request
    // is sent. Content-Length is the body's exact byte count.
    const QByteArray request =
        "POST /api/v1/sessions/" + QByteArray::number(session) +
        "/search HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + mTokenA.toUtf8() +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n\r\n" + body;
    // Each of the 12 connections sends a full request and then aborts without reading, so the
    // server ends up with replies that have no open socket.
    for (int i = 0; i < 12; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), mServer->Port());
        ASSERT_TRUE(socket.waitForConnected(10000));
        socket.write(request);
        ASSERT_TRUE(socket.waitForBytesWritten(10000));
        socket.abort();
    }
    // Every search above runs to its end on a worker; this one waits behind them.
    const HttpClient::Reply after = mHttp->Post(
        QStringLiteral("/api/v1/sessions/%1/search").arg(session),
        CriteriaSearch(NameContains(QStringLiteral("buffer")), QStringLiteral("collection")),
        mTokenA);
    // A 200 here, on the same session after the dropped searches, shows that the server still
    // handles searches. The unauthenticated OpenAPI fetch shows that it still serves other
    // requests.
    EXPECT_EQ(after.status, 200) << after.body.toStdString();
    EXPECT_EQ(mHttp->Get(QStringLiteral("/api/v1/openapi.json"), QString()).status, 200);
}

TEST_P(ApiServerTest, AOneLineQueryFindsWhatTheSameCriteriaFind) {
    const int session = NewSession(mTokenA, QStringLiteral("q"));
    const QString searchPath = QStringLiteral("/api/v1/sessions/%1/search").arg(session);
    // For each level, the criteria search sets the expected hits. The one-line query "name:e" at
    // the same level must reproduce them exactly.
    for (const char* level : {"collection", "section"}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(mHttp
                      ->Post(searchPath,
                             CriteriaSearch(NameContains(QStringLiteral("e")),
                                            QString::fromLatin1(level)),
                             mTokenA)
                      .status,
                  200);
        const HitKeys byCriteria = AllHits(mTokenA, session, 1000);
        const HttpClient::Reply ran =
            mHttp->Post(searchPath,
                        Json({{QStringLiteral("query"), QStringLiteral("name:e")},
                              {QStringLiteral("level"), QString::fromLatin1(level)}}),
                        mTokenA);
        ASSERT_EQ(ran.status, 200) << ran.body.toStdString();
        EXPECT_EQ(AllHits(mTokenA, session, 1000), byCriteria);
    }
    // A query that cannot be read points at the column.
    const HttpClient::Reply wrong = mHttp->Post(
        searchPath, Json({{QStringLiteral("query"), QStringLiteral("name:e AND (owner:x")}}),
        mTokenA);
    // A query whose parenthesis is never closed is refused with 400. The column must point past
    // the start of the query.
    EXPECT_EQ(wrong.status, 400);
    const QJsonObject error = wrong.Json().object().value(QStringLiteral("error")).toObject();
    EXPECT_GT(error.value(QStringLiteral("column")).toInt(), 1) << wrong.body.toStdString();
}

// Every TEST_P in ApiServerTest runs once for each database parameter that this macro supplies.
QVSEARCH_INSTANTIATE_DATABASE_TEST(ApiServerTest);

}  // namespace
}  // namespace qvsearch::test
