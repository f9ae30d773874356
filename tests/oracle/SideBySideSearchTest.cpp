#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <memory>
#include <optional>

#include "host/db/Database.h"
#include "host/model/Notebook.h"
#include "oracle/CriteriaEvaluator.h"
#include "oracle/HitListModel.h"
#include "oracle/NotebookGenerator.h"
#include "oracle/NotebookWriter.h"
#include "oracle/ProductDriver.h"
#include "oracle/SearchStepGenerator.h"
#include "oracle/SequenceRunner.h"
#include "support/DatabaseTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::oracle {
namespace {

constexpr uint64_t kSeed = 17;
constexpr int kSteps = 8;

// The hits the model gives for step on the notebook as it is now, from previous.
HitListModel::Outcome Expected(ProductDriver& driver, const std::vector<FormLayout>& layouts,
                               const HitList& previous, const SearchStep& step) {
    const Notebook model = driver.ReadNotebook();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int32_t currentBias = -QTimeZone::systemTimeZone().offsetFromUtc(now) / 60;
    const CriteriaEvaluator evaluator(model, now, currentBias);
    return HitListModel::Search(model, evaluator, driver.UserKey(), previous, step,
                                layouts[static_cast<size_t>(step.layout)]);
}

// Whether sql writes the session's hit list: the search is computing its hits.
bool WritesHits(const QString& sql) {
    return sql.contains(QLatin1String("insert into eln_hit_lists("), Qt::CaseInsensitive);
}

class SideBySideSearchTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        const Notebook generated = NotebookGenerator(kSeed, 60).Generate();
        mLayouts = SearchStepGenerator(kSeed * 7919 + 1, generated).Layouts();
        NotebookWriter(Db()).Write(generated, mLayouts);
        for (const auto& [key, user] : generated.users) mLogins.push_back(user.login);
    }

    // A notebook of login's in its own connection; sessionName "" for a session of its own.
    // A connection that would wait for another's write lock gives up at once.
    std::unique_ptr<host::Notebook> Open(const QString& login, const QString& sessionName) {
        host::ConnectionSettings settings = Settings();
        settings.busyTimeoutMs = 0;
        host::Notebook::Options options;
        options.login = login;
        options.sessionName = sessionName;
        return host::Notebook::Open(settings, options);
    }

    // The first user's named session "lab" in a connection of its own, with the model of its
    // notebook.
    struct LabSession {
        std::unique_ptr<host::Notebook> notebook;
        std::unique_ptr<ProductDriver> driver;
        Notebook model;
        std::vector<int32_t> collections;  // the real collections' keys
    };
    LabSession OpenLab() {
        LabSession lab;
        lab.notebook = Open(mLogins.front(), QStringLiteral("lab"));
        const auto layoutCount = static_cast<int32_t>(mLayouts.size());
        lab.driver = std::make_unique<ProductDriver>(
            *lab.notebook, ProductDriver::CreateSearches(*lab.notebook, layoutCount));
        lab.model = lab.driver->ReadNotebook();
        lab.collections = lab.model.RealCollectionKeys();
        return lab;
    }

    // Another program of the session writes a collection hit for collectionKey right before the
    // driver's next search writes its hits; written tells whether it did.
    void GainOnWrite(ProductDriver& driver, int32_t collectionKey, bool& written) {
        written = false;
        driver.SetSearchObserver([this, &driver, collectionKey, &written](const QString&,
                                                                          const QString& sql) {
            if (written || !WritesHits(sql)) return;
            written = true;
            Db().Execute(QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, "
                                        "section_key) VALUES (%1, %2, NULL)")
                             .arg(driver.SessionKey())
                             .arg(collectionKey));
        });
    }

    std::vector<FormLayout> mLayouts;
    std::vector<QString> mLogins;
};

// While one session's search computes its hits (its statements run in the middle of it), the
// search of another session runs from start to end, its hits written: neither waits for the
// other's computation, and both hit lists are what the model says, over steps of every kind.
TEST_P(SideBySideSearchTest, AnotherSessionsSearchCompletesWhileOneComputes) {
    const std::unique_ptr<host::Notebook> first = Open(mLogins.front(), QString());
    const std::unique_ptr<host::Notebook> second = Open(mLogins.back(), QString());
    const auto layoutCount = static_cast<int32_t>(mLayouts.size());
    ProductDriver firstDriver(*first, ProductDriver::CreateSearches(*first, layoutCount));
    ProductDriver secondDriver(*second, ProductDriver::CreateSearches(*second, layoutCount));
    SequenceRunner firstRunner(firstDriver, mLayouts, kSeed, QStringLiteral("first session"));
    const Notebook secondModel = secondDriver.ReadNotebook();  // the generator keeps it
    SearchStepGenerator secondSteps(kSeed + 1, secondModel);

    int overlapped = 0;
    for (int step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        // The second session's form is in place before the first's model is read: during the
        // first search only hit lists change.
        const SearchStep secondStep = secondSteps.Next(secondDriver.Hits(), layoutCount);
        secondDriver.PrepareForm(secondStep);
        const HitList secondPrevious = secondDriver.Hits();
        std::optional<Error> secondError;
        std::optional<HitList> secondHits;
        firstDriver.SetSearchObserver([&](const QString&, const QString& sql) {
            if (secondHits || !WritesHits(sql)) return;
            secondError = secondDriver.Search(secondStep);
            secondHits = secondDriver.Hits();
        });
        if (const std::optional<QString> problem = firstRunner.Step()) {
            ADD_FAILURE() << problem->toStdString();
        }
        firstDriver.SetSearchObserver({});
        if (secondHits) {
            ++overlapped;
        } else {
            // The first search failed before it computed hits: the second runs after it.
            secondError = secondDriver.Search(secondStep);
            secondHits = secondDriver.Hits();
        }
        const HitListModel::Outcome expected =
            Expected(secondDriver, mLayouts, secondPrevious, secondStep);
        EXPECT_EQ(secondError.has_value(), expected.error.has_value())
            << (secondError ? secondError->ToString().toStdString() : std::string("no error"));
        EXPECT_EQ(*secondHits, expected.hits);
    }
    EXPECT_GT(overlapped, kSteps / 2);
}

// A program of the same session changes the session's hits while an addition computes against
// them: the addition's hit list keeps the change (no hit the other program wrote is lost).
TEST_P(SideBySideSearchTest, AdditionKeepsHitsTheSessionGainedWhileItComputed) {
    const LabSession lab = OpenLab();
    ProductDriver& driver = *lab.driver;
    SearchStepGenerator steps(kSeed + 2, lab.model);
    const std::vector<int32_t>& collections = lab.collections;
    ASSERT_GE(collections.size(), 2U);
    const auto layoutCount = static_cast<int32_t>(mLayouts.size());

    int additions = 0;
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        SearchStep search = steps.Next(driver.Hits(), layoutCount);
        search.sectionSearch = false;
        search.joinType = 5;
        driver.PrepareForm(search);
        // The previous hits at the search's level: a collection search that replaces.
        SearchStep replace = search;
        replace.joinType = 0;
        // A step whose criteria the model says fail has nothing to add to.
        if (driver.Search(replace).has_value()) continue;
        ++additions;
        HitList previous = driver.Hits();
        // A collection the session did not hold, added by another program of the session.
        const int32_t gained = collections[static_cast<size_t>(step) % collections.size()];
        std::erase_if(previous, [&](const Hit& hit) { return hit.collectionKey == gained; });
        Db().Execute(QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = %1 AND "
                                    "collection_key = %2")
                         .arg(driver.SessionKey())
                         .arg(gained));
        bool written = false;
        GainOnWrite(driver, gained, written);
        const std::optional<Error> error = driver.Search(search);
        driver.SetSearchObserver({});
        ASSERT_FALSE(error.has_value()) << error->ToString().toStdString();
        ASSERT_TRUE(written);

        HitList withGained = previous;
        withGained.push_back(Hit{gained, std::nullopt});
        const HitListModel::Outcome expected =
            Expected(driver, mLayouts, HitListModel::Sorted(withGained), search);
        EXPECT_EQ(driver.Hits(), expected.hits);
    }
    EXPECT_GT(additions, 0);
}

// A replacing search does not read the session's previous hits, so a hit that another program
// of the session wrote while it computed is not carried into its hit list: the hit list is the
// search's hits, and at most the other program's row beside them where the backend ordered that
// write after the search's (PostgreSQL); on SQLite the replacement is put in place after it.
TEST_P(SideBySideSearchTest, ReplacementDoesNotDependOnHitsWrittenWhileItComputed) {
    const LabSession lab = OpenLab();
    SearchStepGenerator steps(kSeed + 3, lab.model);
    ASSERT_FALSE(lab.collections.empty());
    ProductDriver& driver = *lab.driver;
    const auto layoutCount = static_cast<int32_t>(mLayouts.size());

    int replacements = 0;
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        SearchStep search = steps.Next(driver.Hits(), layoutCount);
        search.joinType = 0;
        driver.PrepareForm(search);
        const HitListModel::Outcome expected = Expected(driver, mLayouts, driver.Hits(), search);
        if (expected.error) continue;
        ++replacements;
        const Hit gained{lab.collections[static_cast<size_t>(step) % lab.collections.size()],
                         std::nullopt};
        bool written = false;
        GainOnWrite(driver, gained.collectionKey, written);
        const std::optional<Error> error = driver.Search(search);
        driver.SetSearchObserver({});
        ASSERT_FALSE(error.has_value()) << error->ToString().toStdString();
        ASSERT_TRUE(written);

        HitList withGained = expected.hits;
        withGained.push_back(gained);
        const HitList hits = driver.Hits();
        if (GetBackend() == host::Backend::kSqlite) {
            EXPECT_EQ(hits, expected.hits);
        } else {
            EXPECT_EQ(hits, HitListModel::Sorted(withGained));
        }
        // The next step starts from the search's own hits.
        Db().Execute(QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = %1")
                         .arg(driver.SessionKey()));
        ASSERT_FALSE(driver.Search(search).has_value());
    }
    EXPECT_GT(replacements, 0);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SideBySideSearchTest);

}  // namespace
}  // namespace qvsearch::oracle
