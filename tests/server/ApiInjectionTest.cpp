// The injection corpus given as every text the API takes: each criterion's value and comparison,
// the time zone, the join type and level, a stored search's title, a session's name, the
// one-line query, the listing's sort, order, limit and cursor, and path segments. A text in a
// criterion finds what the same criterion finds from the command line; anything else is a clear
// refusal (never a server error); nothing but the session's own rows is written; the server
// keeps serving.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include "support/ApiTest.h"
#include "support/InjectionPayloads.h"

namespace qvsearch::test {
namespace {

class ApiInjectionTest : public ApiTest {
protected:
    // Rows of the tables no search request changes, and the grants of the notebook's
    // collections (a search writes its criteria, and makes the user's own command-line search,
    // granted to its user, on first use).
    QString Counts() {
        // The highest collection key is read on the first call only and then reused, so later
        // calls keep counting grants on the same range of collections. For example, if the first
        // call sees 40, a grant written afterwards on collection 41 leaves the last count as it
        // was. Zero means the value has not been read yet.
        if (mLastCollection == 0) {
            mLastCollection =
                Db().QueryValue(QStringLiteral("SELECT MAX(section_set_key) FROM eln_collections"))
                    .toInt();
        }
        // Rows are counted in a fixed table order, so two calls give strings that can be compared
        // directly.
        QStringList counts;
        for (const char* table : {"eln_users", "eln_groups", "eln_group_members",
                                  "eln_access_tokens", "eln_fields", "eln_section_types"}) {
            counts << QString::number(
                Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
                    .toLongLong());
        }
        counts << QString::number(
            Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_grants WHERE collection_key "
                                           "<= %1")
                                .arg(mLastCollection))
                .toLongLong());
        // The result is one comma-joined string, such as "3,2,4,3,12,7,20". Any change in any of
        // the seven counts makes the strings differ.
        return counts.join(u',');
    }

    int mLastCollection = 0;

    // A status above zero shows that a reply arrived, and a status below 500 shows that no server
    // error happened. Any status of 400 or more must also carry a non-empty error.description.
    // Statuses from 200 to 399 pass without further checks, so a payload may be either accepted or
    // refused.
    static void ExpectClearAnswer(const HttpClient::Reply& reply) {
        EXPECT_GT(reply.status, 0) << "no reply";
        EXPECT_LT(reply.status, 500) << reply.body.left(500).toStdString();
        if (reply.status >= 400) {
            const QJsonObject error =
                reply.Json().object().value(QStringLiteral("error")).toObject();
            EXPECT_FALSE(error.value(QStringLiteral("description")).toString().isEmpty())
                << reply.body.left(500).toStdString();
        }
    }
};

// Each payload from the corpus goes, one field at a time, into the value of a single
// collection-level criterion. The request must succeed with 200, and its hits must equal the
// command line's hits for an identical SectionCriteria. A refusal of such a text fails the test,
// because a criterion's value is data to match and not a request to reject.
TEST_P(ApiInjectionTest, CriteriaFindWhatTheCommandLineFinds) {
    const int session = NewSession(mTokenA, QStringLiteral("injection"));
    const QString searchPath = QStringLiteral("/api/v1/sessions/%1/search").arg(session);
    const QString before = Counts();
    for (const QString& payload : InjectionPayloads()) {
        SCOPED_TRACE(payload.left(60).toStdString());
        for (const char* field : {"name", "owner", "state", "type"}) {
            SCOPED_TRACE(field);
            // Only "name" is compared with "contains"; owner, state and type use "is". The
            // command-line criteria below use the same comparison.
            const QString comparison = QLatin1String(field) == QLatin1String("name")
                                           ? QStringLiteral("contains")
                                           : QStringLiteral("is");
            // The body has the shape {"<field>": {"comparison": ..., "value": payload}}. It is
            // wrapped by CriteriaSearch as a collection-level search.
            const QJsonObject section{
                {QLatin1String(field), QJsonObject{{QStringLiteral("comparison"), comparison},
                                                   {QStringLiteral("value"), payload}}}};
            const HttpClient::Reply reply = mHttp->Post(
                searchPath, CriteriaSearch(section, QStringLiteral("collection")), mTokenA);
            ASSERT_EQ(reply.status, 200) << reply.body.left(500).toStdString();
            host::SectionCriteria criteria;
            const host::SectionCriteria::Text text{comparison, payload};
            if (QLatin1String(field) == QLatin1String("name")) criteria.name = text;
            if (QLatin1String(field) == QLatin1String("owner")) criteria.owner = text;
            if (QLatin1String(field) == QLatin1String("state")) {
                // For "state", the command-line criterion needs a day as well as the text, and
                // today's UTC date is used.
                criteria.state =
                    host::SectionCriteria::State{text, QDateTime::currentDateTimeUtc().date()};
            }
            if (QLatin1String(field) == QLatin1String("type")) criteria.type = text;
            // AllHits reads pages of up to 1000 hits, and the result is compared with the command
            // line's hits at collection level.
            EXPECT_EQ(
                AllHits(mTokenA, session, 1000),
                CommandLineHits(mLoginA, criteria, host::SearchFormBuilder::Level::kCollections));
        }
    }
    // Criteria searches may write only session rows, so every counted table keeps the count it had
    // before the loop.
    EXPECT_EQ(Counts(), before);
}

TEST_P(ApiInjectionTest, EveryOtherTextIsTakenOrRefusedClearly) {
    const int session = NewSession(mTokenA, QStringLiteral("injection"));
    const QString base = QStringLiteral("/api/v1/sessions/%1/").arg(session);
    // One successful search comes first, so the hit listings and CSV paths below refer to a
    // session that already has hits.
    ASSERT_EQ(
        mHttp
            ->Post(base + QStringLiteral("search"),
                   CriteriaSearch(NameContains(QStringLiteral("e")), QStringLiteral("collection")),
                   mTokenA)
            .status,
        200);
    // The plain corpus is extended with a payload containing a NUL character and with the long
    // payloads.
    std::vector<QString> payloads = InjectionPayloads();
    payloads.push_back(InjectionWithNul());
    for (const QString& payload : LongInjectionPayloads()) payloads.push_back(payload);
    const QString before = Counts();
    for (const QString& payload : payloads) {
        SCOPED_TRACE(payload.left(60).toStdString());
        // The payload is percent-encoded so it can be placed in a query string or a path segment
        // as one unit.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(payload));
        // Members of a search request other than a criterion's value.
        const QJsonObject name = NameContains(QStringLiteral("e"));
        // Each body puts the payload into exactly one member other than a criterion's value. These
        // members are a stored-search reference, the query (bare or quoted after "name:"), the
        // join, the level, the time zone, a comparison, a created day, and finally both the key
        // and the value of a member.
        for (const QJsonObject& body : std::vector<QJsonObject>{
                 {{QStringLiteral("search"), payload}},
                 {{QStringLiteral("query"), payload}},
                 {{QStringLiteral("query"), QStringLiteral("name:\"%1\"").arg(payload)}},
                 {{QStringLiteral("criteria"),
                   QJsonObject{{QStringLiteral("sections"), QJsonArray{name}}}},
                  {QStringLiteral("join"), payload}},
                 {{QStringLiteral("criteria"),
                   QJsonObject{{QStringLiteral("sections"), QJsonArray{name}}}},
                  {QStringLiteral("level"), payload}},
                 {{QStringLiteral("criteria"),
                   QJsonObject{{QStringLiteral("sections"), QJsonArray{name}}}},
                  {QStringLiteral("timeZone"), payload}},
                 {{QStringLiteral("criteria"),
                   QJsonObject{{QStringLiteral("sections"),
                                QJsonArray{QJsonObject{
                                    {QStringLiteral("name"),
                                     QJsonObject{{QStringLiteral("comparison"), payload},
                                                 {QStringLiteral("value"), payload}}}}}}}}},
                 {{QStringLiteral("criteria"),
                   QJsonObject{{QStringLiteral("sections"),
                                QJsonArray{QJsonObject{
                                    {QStringLiteral("created"),
                                     QJsonObject{{QStringLiteral("day"), payload}}}}}}}}},
                 {{payload, payload}},
             }) {
            ExpectClearAnswer(mHttp->Post(base + QStringLiteral("search"), Json(body), mTokenA));
        }
        // Query strings and path segments.
        for (const QString& target : {
                 base + QStringLiteral("hits?sort=") + encoded,
                 base + QStringLiteral("hits?order=") + encoded,
                 base + QStringLiteral("hits?limit=") + encoded,
                 base + QStringLiteral("hits?after=") + encoded,
                 base + QStringLiteral("hits.csv?sort=") + encoded,
                 QStringLiteral("/api/v1/sessions/") + encoded + QStringLiteral("/hits"),
                 QStringLiteral("/api/v1/searches/") + encoded,
                 QStringLiteral("/api/v1/fields/") + encoded + QStringLiteral("/domain"),
             }) {
            ExpectClearAnswer(mHttp->Get(target, mTokenA));
        }
        // A token made of the payload.
        const HttpClient::Reply forged = mHttp->Get(QStringLiteral("/api/v1/me"), payload);
        // Payloads containing CR or LF cannot travel unchanged in an HTTP header value, so no
        // particular status is required for them.
        if (!payload.contains(QLatin1Char('\n')) && !payload.contains(QLatin1Char('\r'))) {
            EXPECT_EQ(forged.status, 401);
        }
        // A session named by the payload is the caller's own, under exactly that name.
        const HttpClient::Reply named = mHttp->Post(
            QStringLiteral("/api/v1/sessions"), Json({{QStringLiteral("name"), payload}}), mTokenA);
        ExpectClearAnswer(named);
        // When the session is created (201), its name must equal the payload with surrounding
        // whitespace trimmed.
        if (named.status == 201) {
            EXPECT_EQ(named.Json().object().value(QStringLiteral("name")).toString(),
                      payload.trimmed());
        }
    }
    // Even after every refused or accepted request, the counted tables must be unchanged and the
    // original token must still be served.
    EXPECT_EQ(Counts(), before);
    EXPECT_EQ(mHttp->Get(QStringLiteral("/api/v1/me"), mTokenA).status, 200);
}

// Every TEST_P in ApiInjectionTest runs once for each database parameter that this macro supplies.
QVSEARCH_INSTANTIATE_DATABASE_TEST(ApiInjectionTest);

}  // namespace
}  // namespace qvsearch::test
