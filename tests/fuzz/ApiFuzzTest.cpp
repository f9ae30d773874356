// The HTTP API given mutated requests: valid JSON bodies and query strings of every endpoint,
// mutated (bytes flipped, inserted or cut off, values replaced by oversized, negative,
// non-numeric, empty or awkward texts, re-encoded). Every request must be answered, with a
// success or a refusal (4xx) that carries the error's number, source and description, never a
// server error; a refused request writes nothing; the server keeps serving.
//
// The normal run tries kApiInputs requests per database; QVSEARCH_FUZZ_ITERATIONS=N tries N, and
// a reported input reruns alone with the QVSEARCH_FUZZ_SEED and QVSEARCH_FUZZ_INPUT it names:
//   QVSEARCH_FUZZ_ITERATIONS=2000 bin/qvsearch_fuzz_tests --gtest_filter='*ApiFuzz*Sqlite_Kind1'

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QUrl>

#include "fuzz/FuzzInput.h"
#include "support/ApiTest.h"
#include "support/TableSnapshot.h"

namespace qvsearch::fuzz {
namespace {

constexpr int kApiInputs = 120;

struct ValidRequest {
    QByteArray method;
    QString target;  // %1: the caller's session
    QByteArray body;
};

const std::vector<ValidRequest>& ValidRequests() {
    static const std::vector<ValidRequest> requests{
        {"POST", QStringLiteral("/api/v1/sessions/%1/search"),
         R"j({"criteria":{"sections":[{"name":{"comparison":"contains","value":"buffer"},"state":{"comparison":"is","value":"Approved","asOf":"2024-06-30"}}]},"level":"collection","join":"replace","timeZone":"Europe/Berlin"})j"},
        {"POST", QStringLiteral("/api/v1/sessions/%1/search"),
         R"j({"criteria":{"sections":[{"created":{"comparison":"is after","day":"2020-01-01"},"type":{"comparison":"is","value":"Experiment"}}]},"level":"section","join":"refine-collection"})j"},
        {"POST", QStringLiteral("/api/v1/sessions/%1/search"),
         R"j({"criteria":{"sections":[{"unannotated":true}]},"join":"add"})j"},
        {"POST", QStringLiteral("/api/v1/sessions/%1/search"), R"j({"search":1,"join":"remove"})j"},
        {"POST", QStringLiteral("/api/v1/sessions/%1/search"),
         R"j({"query":"name:buffer AND (state:Approved@2024-06-30 OR created>2024-01-01)","level":"collection"})j"},
        {"POST", QStringLiteral("/api/v1/sessions"), R"j({"name":"fuzzed"})j"},
        {"GET", QStringLiteral("/api/v1/sessions/%1/hits?limit=20&sort=name&order=desc"), {}},
        {"GET", QStringLiteral("/api/v1/sessions/%1/hits?limit=3&after=k10.0.1"), {}},
        {"GET", QStringLiteral("/api/v1/sessions/%1/hits.csv?sort=modified"), {}},
        {"GET", QStringLiteral("/api/v1/searches/1/history"), {}},
    };
    return requests;
}

class ApiFuzzTest : public test::ApiTest {
protected:
    int32_t Collections() const override { return 60; }
};

TEST_P(ApiFuzzTest, MutatedRequestsAreAnsweredAndRefusalsWriteNothing) {
    const FuzzPlan plan = FuzzPlan::For(kApiInputs, test::DatabaseParamName(GetParam()));
    const char* const target = "api";
    const int session = NewSession(mTokenA, QStringLiteral("fuzz"));
    // The standing session of requests that name none exists from here on.
    ASSERT_EQ(mHttp->Get(QStringLiteral("/api/v1/searches"), mTokenA).status, 200);
    int succeeded = 0;
    int refused = 0;
    int faults = 0;
    for (int index = plan.first; index < plan.count && faults < 10; ++index) {
        Mutator mutator(plan.InputSeed(target, index));
        const ValidRequest& valid = mutator.Random().Pick(ValidRequests());
        QString description;
        QString path = valid.target;
        path.replace(QLatin1String("%1"), QString::number(session));
        QByteArray body = valid.body;
        if (!body.isEmpty() && mutator.Random().Chance(70)) {
            body = mutator.MutateValue(QString::fromUtf8(body), description).toUtf8();
        } else {
            // A query string value or a path segment.
            const qsizetype query = path.indexOf(QLatin1Char('?'));
            const QString mutated = mutator.MutateValue(
                query < 0 ? path.section(u'/', 4, 4) : path.mid(query + 1), description);
            const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(mutated, "=&"));
            path = query < 0
                       ? path.section(u'/', 0, 3) + u'/' + encoded + u'/' + path.section(u'/', 5)
                       : path.left(query + 1) + encoded;
        }
        const test::TableSnapshot before = test::TableSnapshot::Take(Db());
        const test::HttpClient::Reply reply = mHttp->Send(valid.method, path, body, mTokenA);
        QString fault;
        if (reply.status == 0) fault = QStringLiteral("no reply");
        if (reply.status >= 500) fault = QStringLiteral("a server error");
        if (reply.status >= 400 && reply.status < 500) {
            const QJsonObject error =
                reply.Json().object().value(QStringLiteral("error")).toObject();
            if (error.value(QStringLiteral("description")).toString().isEmpty() ||
                !error.value(QStringLiteral("number")).isDouble() ||
                error.value(QStringLiteral("source")).toString().isEmpty()) {
                fault = QStringLiteral("a refusal without its error");
            }
            const test::TableSnapshot after = test::TableSnapshot::Take(Db());
            if (!(before == after)) {
                fault = QStringLiteral("a refusal that wrote: ") + after.DifferencesFrom(before);
            }
        }
        if (reply.chunked && !reply.complete) fault = QStringLiteral("a body cut short");
        (reply.status < 400 ? succeeded : refused)++;
        if (!fault.isEmpty()) {
            ++faults;
            ADD_FAILURE() << "api input " << index << " (seed " << plan.InputSeed(target, index)
                          << "; " << plan.Rerun(index).toStdString()
                          << ")\n  mutations: " << description.toStdString() << "\n  "
                          << valid.method.toStdString() << " " << path.left(300).toStdString()
                          << "\n  " << Shown(body).toStdString() << "\n  " << fault.toStdString()
                          << "\n  -> " << reply.status << " " << reply.body.left(500).toStdString();
        }
    }
    std::printf("api: %d answered, %d refused\n", succeeded, refused);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(mHttp->Get(QStringLiteral("/api/v1/me"), mTokenA).status, 200);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(ApiFuzzTest);

}  // namespace
}  // namespace qvsearch::fuzz
