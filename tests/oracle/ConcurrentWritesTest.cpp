/*
 * Eight workers, each opening its own Notebook as one of the generated users, start, resume and
 * end sessions, save form criteria, search, and save each search's hits as a new collection, all
 * at the same time. Each worker writes only its own WorkerLog with the keys it was given and the
 * hits it saved. After Run, the main thread reads every log and queries the database: session and
 * saved-collection keys must be distinct, saved hits and criteria audit rows must match the logs,
 * and no user may hold two open sessions of one name.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/Framework.h"
#include "host/model/HostCollectionCreator.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "oracle/NotebookGenerator.h"
#include "oracle/NotebookWriter.h"
#include "oracle/ProductDriver.h"
#include "oracle/SearchStepGenerator.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/DatabaseTest.h"
#include "support/WorkerThreads.h"

namespace qvsearch::oracle {
namespace {

constexpr int kWorkers = 8;
constexpr int kRounds = 4;
// Used as the section set, collection type and owner key of the row inserted before the workers
// start; the checks find saved collections through this type key.
constexpr int32_t kSavedResultsTypeKey = 960;
// Every worker resumes this name every round, so all workers of one user must get one key for it.
const QString kSharedName = QStringLiteral("Shared");

// The switched-off target a worker's criteria save of a round leaves in the audit rows.
QString Marker(int worker, int round) {
    // Serves both as the worker's own session name for the round and as the target of its
    // switched-off criterion; worker 3 in round 1 gives "worker 3 round 1", unique to that pair,
    // so each audit check expects exactly one row.
    return QStringLiteral("worker %1 round %2").arg(worker).arg(round);
}

// What one worker did, for the checks after all have ended.
struct WorkerLog {
    // Workers share a user key whenever there are fewer users than workers, and that sharing is
    // what the shared-session checks rely on.
    int32_t userKey = 0;
    // The collection that holds the worker's search form; audit rows must belong to versions of
    // it.
    int32_t formCollectionKey = 0;
    // Set only after the last round: the key of the form's first section, which the audit and
    // criteria checks look up.
    int32_t formSectionKey = 0;
    std::vector<int32_t> sharedSessions;  // the key each resume of kSharedName gave
    std::vector<int32_t> newSessions;     // sessions started, and named ones made by a resume
    std::map<int32_t, HitList> saved;     // saved collection -> the hits it was saved with
};

class ConcurrentWritesTest : public test::DatabaseTest {
protected:
    // A NULL result reads as 0 through QVariant::toInt.
    int Count(const QString& sql) { return Db().QueryValue(sql).toInt(); }
    HitList SavedHits(int32_t sectionKey);
};

// Reads the hit rows stored under a saved section in the same shape ProductDriver gives for live
// hits, so the two compare with ==.
HitList ConcurrentWritesTest::SavedHits(int32_t sectionKey) {
    return ProductDriver::ReadHits(
        Db(), QStringLiteral("SELECT collection_key, section_key FROM eln_saved_hit_lists"
                             " WHERE saved_section_key = %1")
                  .arg(sectionKey));
}

// Programs of several users start, resume and end sessions, save criteria and save results at
// the same time, each on its connection: every key is taken once, every write is whole, and a
// user's session name is open at most once, shared by everyone who resumes it.
TEST_P(ConcurrentWritesTest, KeysAreUniqueAndEveryWriteIsWhole) {
    // Fixed seeds, so every run writes the same notebook and layouts.
    const Notebook generated = NotebookGenerator(2, 40).Generate();
    const std::vector<FormLayout> layouts = SearchStepGenerator(2, generated).Layouts();
    NotebookWriter(Db()).Write(generated, layouts);
    // Written before any worker starts, with kSavedResultsTypeKey as its section set, type and
    // owner key.
    Db().Execute(QStringLiteral("INSERT INTO eln_collections(section_set_key, collection_type_key,"
                                " name, owner_key) VALUES(%1, %1, 'Saved Collection Search"
                                " Results', %1)")
                     .arg(kSavedResultsTypeKey));
    // Logins follow the order of generated.users; worker i takes logins[i % count].
    std::vector<QString> logins;
    for (const auto& [key, user] : generated.users) logins.push_back(user.login);

    const host::ConnectionSettings settings = Settings();
    std::vector<WorkerLog> logs(kWorkers);
    test::WorkerThreads workers(kWorkers);
    workers.Run([&](int worker) {
        WorkerLog& log = logs[static_cast<size_t>(worker)];
        host::Notebook::Options options;
        options.login = logins[static_cast<size_t>(worker) % logins.size()];
        // Each worker opens its own Notebook, so no two workers share a connection.
        const std::unique_ptr<host::Notebook> notebook = host::Notebook::Open(settings, options);
        host::Database& database = notebook->HostDatabase();
        log.userKey = notebook->GetFramework().UserKey();
        // One search per worker; its form's first section receives every criteria save below.
        const std::vector<int32_t> searches = ProductDriver::CreateSearches(*notebook, 1);
        const std::shared_ptr<host::HostSearch> search = notebook->SearchByKey(searches.at(0));
        log.formCollectionKey = search->CollectionKey();
        ProductDriver driver(*notebook, searches);
        for (int round = 0; round < kRounds; ++round) {
            // Every worker of a user resumes kSharedName each round, and the checks below require
            // all those keys to be one.
            log.sharedSessions.push_back(
                host::HostSession::Resume(database, log.userKey, kSharedName)->Key());
            const QString own = Marker(worker, round);
            const std::shared_ptr<host::HostSession> made =
                host::HostSession::Resume(database, log.userKey, own);
            const std::shared_ptr<host::HostSession> again =
                host::HostSession::Resume(database, log.userKey, own);
            // The first resume of a fresh name must create a session, and the second must resume
            // that same key; any other outcome is reported, and the loop goes on.
            if (made->WasResumed() || !again->WasResumed() || again->Key() != made->Key()) {
                workers.Report(worker, QStringLiteral("round %1: resuming \"%2\" made session %3,"
                                                      " resuming it again gave %4")
                                           .arg(round)
                                           .arg(own)
                                           .arg(made->Key())
                                           .arg(again->Key()));
            }
            log.newSessions.push_back(made->Key());
            const std::shared_ptr<host::HostSession> unnamed =
                host::HostSession::Start(database, log.userKey, QString());
            log.newSessions.push_back(unnamed->Key());
            // Only odd rounds end the named session, so the sessions of rounds 0 and 2 stay open
            // for the duplicate-name check.
            if (round % 2 == 1) made->End(database);
            unnamed->End(database);

            // A criteria save (the name of the first cell, a marker in the second), a search in
            // the worker's own session, and its hits saved as a new collection.
            SearchStep step;
            // One section: the first collection criterion is on, containing one of four letters
            // picked by round % 4; the second is off but carries the marker so the criteria save
            // records it.
            step.sections.resize(1);
            step.sections[0].collection[0].name = {true, TextComparison::kContains,
                                                   QString(QLatin1Char("aeor"[round % 4]))};
            step.sections[0].collection[1].name = {false, TextComparison::kIs, own};
            driver.PrepareForm(step);
            // A search error is thrown instead of reported, which ends this worker's rounds.
            if (const std::optional<Error> error = driver.Search(step)) throw *error;
            const HitList hits = driver.Hits();
            // A fresh creator each round, so LastCreatedKey names only the collection made by this
            // save.
            const auto creator =
                std::make_shared<host::HostCollectionCreator>(notebook->SharedFramework());
            // SaveResults runs inside a write transaction that is committed right after it; a
            // throw skips Commit.
            host::WriteTransaction transaction(database);
            search->Engine()->SaveResults(nullptr, creator);
            transaction.Commit();
            // The hits read before the save are what the saved collection must hold.
            log.saved[creator->LastCreatedKey()] = hits;
        }
        log.formSectionKey = search->HostFormNow()->Sections().at(0)->Key();
    });
    for (const std::string& problem : workers.Problems()) ADD_FAILURE() << problem;

    std::map<int32_t, std::set<int32_t>> sharedByUser;
    std::set<int32_t> sessions;
    std::set<int32_t> savedCollections;
    int newSessions = 0;
    for (size_t worker = 0; worker < logs.size(); ++worker) {
        const WorkerLog& log = logs[worker];
        SCOPED_TRACE(QStringLiteral("worker %1").arg(worker).toStdString());
        // Merges the shared keys of all workers that logged in as one user.
        sharedByUser[log.userKey].insert(log.sharedSessions.begin(), log.sharedSessions.end());
        sessions.insert(log.newSessions.begin(), log.newSessions.end());
        // Counts every key, while the set keeps distinct ones; the comparison after the loop finds
        // a key handed out twice.
        newSessions += static_cast<int>(log.newSessions.size());
        for (const int32_t key : log.newSessions) {
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_sessions"
                                           " WHERE primary_key = %1 AND user_key = %2")
                                .arg(key)
                                .arg(log.userKey)),
                      1)
                << "session " << key;
        }
        for (const auto& [collection, hits] : log.saved) {
            savedCollections.insert(collection);
            // Lowest non-deleted section of the saved collection, which must carry the
            // saved-results type; ASSERT ends the whole test if there is none.
            const QVariant section = Db().QueryValue(
                QStringLiteral("SELECT MIN(s.primary_key) FROM eln_sections s, eln_collections c"
                               " WHERE s.collection_key = c.section_set_key AND c.section_set_key"
                               " = %1 AND c.collection_type_key = %2 AND s.version_deleted IS NULL")
                    .arg(collection)
                    .arg(kSavedResultsTypeKey));
            ASSERT_FALSE(section.isNull()) << "saved collection " << collection;
            EXPECT_EQ(SavedHits(section.toInt()), hits) << "saved collection " << collection;
        }
        // Every criteria save: one audit row of the marker, of an action (version) of the form
        // made by the worker's user; the criteria row holds the last.
        const int32_t markerField =
            NotebookWriter::FieldKey(0, NotebookWriter::kSecondCollectionField);
        // Each round must leave exactly one audit row with its marker on the form section's marker
        // field, and that row's action must be a version of the worker's form collection made by
        // its user.
        for (int round = 0; round < kRounds; ++round) {
            EXPECT_EQ(
                Count(QStringLiteral(
                          "SELECT COUNT(*) FROM qva_collection_queries a, qva_versions v"
                          " WHERE a.section_key = %1 AND a.field_key = %2 AND a.name_target = '%3'"
                          " AND v.primary_key = a.action_key AND v.collection_key = %4"
                          " AND v.user_key = %5")
                          .arg(log.formSectionKey)
                          .arg(markerField)
                          .arg(Marker(static_cast<int>(worker), round))
                          .arg(log.formCollectionKey)
                          .arg(log.userKey)),
                1)
                << "round " << round;
        }
        // The live criteria row must hold the marker of the last round, so every later save
        // replaced the earlier one.
        EXPECT_EQ(Db().QueryValue(QStringLiteral("SELECT name_target FROM eln_collection_queries"
                                                 " WHERE section_key = %1 AND field_key = %2")
                                      .arg(log.formSectionKey)
                                      .arg(markerField))
                      .toString(),
                  Marker(static_cast<int>(worker), kRounds - 1));
    }
    EXPECT_EQ(static_cast<int>(sessions.size()), newSessions) << "a session key was taken twice";
    // 8 workers times 4 rounds gives 32 distinct collection keys.
    EXPECT_EQ(static_cast<int>(savedCollections.size()), kWorkers * kRounds);
    for (const auto& [user, keys] : sharedByUser) {
        SCOPED_TRACE(QStringLiteral("user %1").arg(user).toStdString());
        ASSERT_EQ(keys.size(), 1u) << "resuming \"Shared\" gave several sessions";
        // The shared session is never one of the sessions logged as newly made.
        EXPECT_EQ(sessions.count(*keys.begin()), 0u);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_sessions WHERE primary_key = %1"
                                       " AND user_key = %2 AND name = 'Shared' AND ended IS NULL")
                            .arg(*keys.begin())
                            .arg(user)),
                  1);
    }
    // No user may hold two open sessions under one name, the shared one or any per-round one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM (SELECT user_key, name FROM eln_sessions"
                                   " WHERE ended IS NULL AND name IS NOT NULL"
                                   " GROUP BY user_key, name HAVING COUNT(*) > 1) AS twice")),
              0);
    // Concurrent saves must not create one section type name twice.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM (SELECT name FROM eln_section_types"
                                   " GROUP BY name HAVING COUNT(*) > 1) AS twice")),
              0);
    // Every audit row belongs to a version of its section's collection.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_collection_queries a"
                                   " WHERE NOT EXISTS (SELECT 1 FROM qva_versions v, eln_sections s"
                                   " WHERE v.primary_key = a.action_key AND s.primary_key ="
                                   " a.section_key AND v.collection_key = s.collection_key)")),
              0);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(ConcurrentWritesTest);

}  // namespace
}  // namespace qvsearch::oracle
