// A sequence of searches through the HTTP API, with criteria given as JSON at both levels and
// every join type, against a server the test starts, on every backend and database kind: after
// each search the session's hits, read page by page through the API, are what the model says the
// criteria find, combined with the hits before by the join type as the model joins.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <set>

#include "host/demo/DemoNotebookGenerator.h"
#include "host/model/AccessTokens.h"
#include "host/model/Framework.h"
#include "host/model/Notebook.h"
#include "host/model/SectionCriteria.h"
#include "oracle/CriteriaEvaluator.h"
#include "oracle/HitListModel.h"
#include "oracle/NotebookReader.h"
#include "qvsearch/CriteriaWords.h"
#include "support/ApiServerThread.h"
#include "support/ApiTest.h"
#include "support/DatabaseTest.h"
#include "support/HttpClient.h"

namespace qvsearch::oracle {
namespace {

using Keys = std::set<int32_t>;

// Both sets are std::set and already sorted, as set_intersection requires. The inserter appends
// the common keys in order.
Keys Intersect(const Keys& a, const Keys& b) {
    Keys result;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                          std::inserter(result, result.end()));
    return result;
}

// One search: a section's criteria as the API takes them, and what the model makes of them.
struct ApiStep {
    // The JSON of one section's criteria, sent as the only section of the search.
    const char* criteria;  // the JSON of the section
    // True asks for section-level hits, false for collection-level hits.
    bool sections = false;
    // Cast to JoinTypeEnum and sent by its name. It decides how this step's hits combine with the
    // session's previous hits.
    int32_t joinType = 0;
};

class ApiOracleTest : public test::DatabaseTest {
protected:
    // The base setup may already have failed fatally, and then nothing else is built. The demo
    // content is generated before the notebook opens so that the notebook, the model and the
    // server all read it. The token is issued for the notebook's user, and the HTTP client talks
    // to the server thread's port.
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        host::DemoNotebookGenerator::Fill(Db(), 150, 20190107);
        mNotebook = host::Notebook::Open(Settings(), host::Notebook::Options());
        mToken = host::AccessTokens(Db()).Issue(mNotebook->User().login);
        mServer = std::make_unique<test::ApiServerThread>(Settings());
        mHttp = std::make_unique<test::HttpClient>(mServer->Port());
    }

    // The server stops first, then the notebook, before the base class tears down the database
    // they both use.
    void TearDown() override {
        mServer.reset();
        mNotebook.reset();
        test::DatabaseTest::TearDown();
    }

    // Reads every hit of the session in pages of 37, passing each reply's "next" cursor
    // percent-encoded as "after" and stopping when "next" is null. The 1000-page cap bounds the
    // loop if the cursor never ends. A hit without "sectionKey" is collection-level and keeps
    // nullopt. The result is sorted so that it compares with the model regardless of page order.
    HitList ApiHits(int session) {
        HitList hits;
        QString after;
        for (int page = 0; page < 1000; ++page) {
            QString target = QStringLiteral("/api/v1/sessions/%1/hits?limit=37").arg(session);
            if (!after.isEmpty()) {
                target +=
                    QStringLiteral("&after=") + QString::fromLatin1(QUrl::toPercentEncoding(after));
            }
            const test::HttpClient::Reply reply = mHttp->Get(target, mToken);
            // A failed page is recorded, but reading continues with whatever the reply holds.
            EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
            const QJsonObject object = reply.Json().object();
            for (const QJsonValue& value : object.value(QStringLiteral("hits")).toArray()) {
                const QJsonObject hit = value.toObject();
                Hit row{hit.value(QStringLiteral("collectionKey")).toInt(), std::nullopt};
                if (hit.contains(QStringLiteral("sectionKey"))) {
                    row.sectionKey = hit.value(QStringLiteral("sectionKey")).toInt();
                }
                hits.push_back(row);
            }
            if (object.value(QStringLiteral("next")).isNull()) break;
            after = object.value(QStringLiteral("next")).toString();
        }
        return HitListModel::Sorted(hits);
    }

    std::unique_ptr<host::Notebook> mNotebook;
    QString mToken;
    std::unique_ptr<test::ApiServerThread> mServer;
    std::unique_ptr<test::HttpClient> mHttp;
};

// The day's midnight as a UTC date-time, paired with the zone's bias on that day from
// SectionCriteria::BiasOn. This matches how the criteria carry days.
LocalDate Day(const QDate& day, const QTimeZone& zone) {
    return LocalDate{QDateTime(day, QTime(0, 0), Qt::UTC),
                     host::SectionCriteria::BiasOn(day, zone)};
}

TEST_P(ApiOracleTest, HitsOfASequenceOfSearchesAreWhatTheModelSays) {
    // All steps run in one session, so each step after the first combines with the hits left by
    // the one before. Steps that leave the flag and join type unset search at collection level
    // with join type 0.
    const ApiStep steps[] = {
        {R"j({"name":{"comparison":"contains","value":"buffer"}})j"},
        {R"j({"type":{"comparison":"is","value":"Experiment"}})j", false, 1},
        {R"j({"state":{"comparison":"is","value":"Approved","asOf":"2023-06-30"}})j", true, 5},
        {R"j({"owner":{"comparison":"ends with","value":"son"}})j", true, 2},
        {R"j({"created":{"comparison":"is after","day":"2022-01-01"}})j", false, 3},
        {R"j({"modified":{"comparison":"is before","day":"2021-01-01"},"name":{"comparison":"contains","value":"e"}})j",
         true, 4},
        {R"j({"name":{"comparison":"starts with","value":"EXP-2021"}})j", false, 6},
        {R"j({"state":{"comparison":"starts with","value":"In","asOf":"2024-01-31"}})j", true, 0},
        {R"j({"unannotated":true})j", false, 5},
    };
    const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    const Notebook model = NotebookReader(mNotebook->HostDatabase())
                               .Read(mNotebook->GetFramework().OwnerCollectionTypeKey());
    // The model of the notebook is evaluated independently of the server, with the current UTC
    // time, to predict each step's hits.
    const CriteriaEvaluator evaluator(model, QDateTime::currentDateTimeUtc(), 0);
    // Every step's found keys start from the search form's domain, so the criteria can only narrow
    // it.
    const Keys domain = evaluator.ByDomain(NotebookReader(Db()).SearchFormDomain());
    const int32_t user = mNotebook->GetFramework().UserKey();

    const test::HttpClient::Reply created =
        mHttp->Post(QStringLiteral("/api/v1/sessions"),
                    test::Json({{QStringLiteral("name"), QStringLiteral("oracle")}}), mToken);
    // The session must be created, with status 201, before any search. Its key names it in every
    // later URL.
    ASSERT_EQ(created.status, 201);
    const int session = created.Json().object().value(QStringLiteral("key")).toInt();

    HitList previous;
    size_t nonEmpty = 0;
    for (const ApiStep& step : steps) {
        SCOPED_TRACE(step.criteria);
        const QJsonObject section = QJsonDocument::fromJson(step.criteria).object();
        // An empty object here means the step's JSON did not parse, and the step stops rather than
        // searching with no criteria.
        ASSERT_FALSE(section.isEmpty());
        // The search body wraps the one section under criteria.sections and adds the level, the
        // join type by name, and the zone the days are read in.
        const QJsonObject body{
            {QStringLiteral("criteria"),
             QJsonObject{{QStringLiteral("sections"), QJsonArray{section}}}},
            {QStringLiteral("level"),
             step.sections ? QStringLiteral("section") : QStringLiteral("collection")},
            {QStringLiteral("join"),
             QString(JoinTypeName(static_cast<JoinTypeEnum>(step.joinType)))},
            {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")}};
        const test::HttpClient::Reply ran = mHttp->Post(
            QStringLiteral("/api/v1/sessions/%1/search").arg(session), test::Json(body), mToken);
        ASSERT_EQ(ran.status, 200) << ran.body.toStdString();
        const HitList hits = ApiHits(session);
        // The count the search reports must equal the number of hits read back page by page.
        EXPECT_EQ(ran.Json().object().value(QStringLiteral("count")).toInteger(),
                  static_cast<qint64>(hits.size()));

        // What the criteria find: each criterion's collections, intersected, within the domain.
        Keys found = domain;
        const auto text = [&section](const char* name) {
            const QJsonObject c = section.value(QLatin1String(name)).toObject();
            const QString word = c.value(QStringLiteral("comparison")).toString();
            // Any word other than the three named ones maps to kIs, which matches "is" in the
            // steps.
            const TextComparison comparison =
                word == QLatin1String("contains")      ? TextComparison::kContains
                : word == QLatin1String("starts with") ? TextComparison::kStartsWith
                : word == QLatin1String("ends with")   ? TextComparison::kEndsWith
                                                       : TextComparison::kIs;
            return TextCriterion{true, comparison, c.value(QStringLiteral("value")).toString()};
        };
        const auto date = [&section, &zone](const char* name) {
            const QJsonObject c = section.value(QLatin1String(name)).toObject();
            const QString word = c.value(QStringLiteral("comparison")).toString();
            // As with text comparisons, any word other than "is after" and "is before" maps to
            // kIs.
            const DateComparison comparison =
                word == QLatin1String("is after")    ? DateComparison::kIsAfter
                : word == QLatin1String("is before") ? DateComparison::kIsBefore
                                                     : DateComparison::kIs;
            return DateCriterion{
                true, comparison,
                Day(QDate::fromString(c.value(QStringLiteral("day")).toString(), Qt::ISODate),
                    zone)};
        };
        if (section.contains(QStringLiteral("name")))
            found = Intersect(found, evaluator.ByName(text("name")));
        if (section.contains(QStringLiteral("owner")))
            found = Intersect(found, evaluator.ByOwner(text("owner")));
        if (section.contains(QStringLiteral("type"))) {
            const TextCriterion t = text("type");
            found = Intersect(found, evaluator.ByType(TypeCriterion{true, t.comparison, t.target}));
        }
        if (section.contains(QStringLiteral("state"))) {
            const TextCriterion t = text("state");
            // The state's as-of day comes from its own "asOf" member, not from "day" as the dates
            // do.
            const QDate asOf = QDate::fromString(section.value(QStringLiteral("state"))
                                                     .toObject()
                                                     .value(QStringLiteral("asOf"))
                                                     .toString(),
                                                 Qt::ISODate);
            found = Intersect(found, evaluator.ByState(StateCriterion{true, t.comparison, t.target,
                                                                      Day(asOf, zone)}));
        }
        if (section.contains(QStringLiteral("created")))
            found = Intersect(found, evaluator.ByCreationDate(date("created")));
        if (section.contains(QStringLiteral("modified")))
            found = Intersect(found, evaluator.ByModificationDate(date("modified")));
        if (section.contains(QStringLiteral("unannotated")))
            found = Intersect(found, evaluator.Unannotated());

        // Found turns the keys into hits at the step's level for the user. Join then merges them
        // with the previous hits by the join type, as the model joins.
        const HitList expected = HitListModel::Join(
            model, user, previous, HitListModel::Found(model, user, found, step.sections),
            step.sections, step.joinType);
        EXPECT_EQ(hits, expected);
        if (!hits.empty()) ++nonEmpty;
        // The next step joins with the hits the API actually returned, so one wrong step is
        // reported once instead of spoiling every later comparison.
        previous = hits;
    }
    // The searches find something, so that the comparison says something.
    EXPECT_GE(nonEmpty, 6U);
}

// Runs the test once for each backend and database kind.
QVSEARCH_INSTANTIATE_DATABASE_TEST(ApiOracleTest);

}  // namespace
}  // namespace qvsearch::oracle
