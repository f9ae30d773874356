/*
 * Tests the demo notebook generator on each database backend. It checks that one seed always gives
 * one notebook, and that a generated notebook holds the shapes and awkward data the searches need.
 * DemoNotebookGeneratorTest builds its own empty notebooks through EmptyNotebook when a test needs
 * several or must refill one. DemoNotebookInvariantsTest fills the fixture database in SetUp with
 * kCollections collections from kSeed, and each test then reads it back with SQL. Rows and Content
 * turn query results into text lines so that whole notebooks compare with a single equality.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>
#include <functional>
#include <set>

#include "host/db/Database.h"
#include "host/demo/DemoCalendar.h"
#include "host/demo/DemoNotebookGenerator.h"
#include "host/demo/DemoWorkflows.h"
#include "qvsearch/Error.h"
#include "support/DatabaseParam.h"
#include "support/DatabaseTest.h"
#include "support/TestDatabase.h"

namespace qvsearch::test {
namespace {

// The number of collections asked of Fill; the summary counts owner and search collections on top
// of it.
constexpr int32_t kCollections = 400;
constexpr uint64_t kSeed = 4711;

// Reads the single value a statement such as SELECT COUNT(*) returns, as a 64-bit integer.
int64_t Count(host::Database& db, const QString& statement) {
    return db.QueryValue(statement).toLongLong();
}

// Every row of a query as text, one line per row, for comparing whole notebooks.
QStringList Rows(host::Database& db, const QString& statement) {
    QStringList rows;
    const auto records = db.OpenRecordset(statement, 0, 1, 1);
    // Columns come from FieldNames, so SELECT * works without naming a table's columns.
    const QStringList names = records->FieldNames();
    for (; !records->AtEnd(); records->MoveNext()) {
        QStringList values;
        for (const QString& name : names) {
            const QVariant value = records->Field(name);
            // NULL prints as <null> so it differs from an empty string, and date-times print as
            // ISO text.
            values << (value.isNull() ? QStringLiteral("<null>")
                       : value.typeId() == QMetaType::QDateTime
                           ? value.toDateTime().toString(Qt::ISODate)
                           : value.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    records->Close();
    return rows;
}

// The generated content of a notebook (the criteria's action versions aside, which carry the
// time they were written).
QStringList Content(host::Database& db) {
    QStringList content;
    // Each table is read in a fixed order and sorted by key, so two notebooks with the same rows
    // give equal lists.
    for (const char* statement : {
             "SELECT * FROM eln_users ORDER BY primary_key",
             "SELECT * FROM eln_group_members ORDER BY group_key, user_key",
             "SELECT * FROM eln_collections ORDER BY section_set_key",
             "SELECT * FROM eln_states ORDER BY primary_key",
             "SELECT * FROM eln_transition_types ORDER BY primary_key",
             "SELECT * FROM qva_versions WHERE description <> 'Set the search criteria' "
             "ORDER BY primary_key",
             "SELECT * FROM eln_sections ORDER BY primary_key",
             "SELECT * FROM eln_grants ORDER BY collection_key, grantee_key",
             "SELECT * FROM eln_fields ORDER BY primary_key",
             "SELECT * FROM eln_searches ORDER BY primary_key",
         }) {
        // Every table's lines go into one flat list; a row moved between tables still changes the
        // list, because the order of tables is fixed.
        content << Rows(db, QString::fromLatin1(statement));
    }
    return content;
}

// Holds a separately created test database together with a connection to it, so one test can work
// on several notebooks at once.
struct Notebook {
    std::unique_ptr<TestDatabase> database;
    std::shared_ptr<host::Database> connection;
};

// Creates a fresh database of the parameter's backend and kind and installs the schema, so Fill
// starts from an empty notebook.
Notebook EmptyNotebook(const DatabaseParam& param) {
    Notebook notebook;
    notebook.database = TestDatabase::Create(param.backend, param.kind);
    notebook.connection = notebook.database->Connect();
    notebook.connection->EnsureSchema();
    return notebook;
}

class DemoNotebookGeneratorTest : public DatabaseTest {
protected:
    Notebook Empty() const { return EmptyNotebook(GetParam()); }
};

// A notebook of kCollections generated for each test.
class DemoNotebookInvariantsTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Every invariant test reads the same seed and size, so a failure reproduces on rerun.
        host::DemoNotebookGenerator::Fill(Db(), kCollections, kSeed);
    }
    host::Database& Generated() const { return Db(); }
};

TEST_P(DemoNotebookGeneratorTest, SameSeedGivesTheSameNotebook) {
    Notebook first = Empty();
    Notebook second = Empty();
    Notebook other = Empty();
    // Two notebooks from seed 99 and one from seed 100, all of 150 collections, separate same-seed
    // determinism from content that depends on the seed.
    const host::NotebookSummary a = host::DemoNotebookGenerator::Fill(*first.connection, 150, 99);
    const host::NotebookSummary b = host::DemoNotebookGenerator::Fill(*second.connection, 150, 99);
    const host::NotebookSummary c = host::DemoNotebookGenerator::Fill(*other.connection, 150, 100);
    EXPECT_EQ(a, b);
    // The summary Fill returns must equal what Read counts from the stored rows.
    EXPECT_EQ(a, host::NotebookSummary::Read(*first.connection));
    EXPECT_EQ(Content(*first.connection), Content(*second.connection));
    // A different seed must change some row, or the seed would have no effect on the content.
    EXPECT_NE(Content(*first.connection), Content(*other.connection));
    EXPECT_EQ(a.collections, c.collections);  // the size does not depend on the seed
}

TEST_P(DemoNotebookInvariantsTest, SummaryCountsWhatWasAskedFor) {
    host::Database& db = Generated();
    const host::NotebookSummary s = host::NotebookSummary::Read(db);
    EXPECT_EQ(s.collectionTypes, static_cast<int64_t>(host::DemoWorkflows::Types().size()));
    // Fill's count leaves out the person collections made for owners and the search collections.
    // For example, 400 asked for with 16 users and 3 searches gives 419 collections.
    EXPECT_EQ(s.collections, kCollections + s.ownerCollections + s.searches);
    EXPECT_EQ(s.ownerCollections, s.users);
    EXPECT_GE(s.users, 16);
    EXPECT_EQ(s.searches, 3);
    EXPECT_EQ(s.searchFields, 8);
    // About ten versions a collection.
    EXPECT_GT(s.versions, 6 * kCollections);
    EXPECT_LT(s.versions, 14 * kCollections);
    EXPECT_GT(s.deletedSections, 0);
    EXPECT_GT(s.missingAnnotations, 0);
    EXPECT_GT(s.stateTransitions, 0);
}

TEST_P(DemoNotebookInvariantsTest, EveryCollectionStartsWithItsCreation) {
    host::Database& db = Generated();
    // Every collection has at least one version row.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM eln_collections WHERE section_set_key NOT IN "
                    "(SELECT collection_key FROM qva_versions)"),
              0);
    // The first version (lowest key) is no transition and no version of the collection is
    // older; keys grow with the action date within a collection.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM qva_versions v WHERE v.primary_key IN "
                    "(SELECT MIN(primary_key) FROM qva_versions GROUP BY collection_key) "
                    "AND (v.transition_type_key IS NOT NULL OR v.description <> 'Created' "
                    "AND v.description <> 'Created collection type')"),
              0);
    // Any pair of versions of one collection where the lower key has an equal or later action date
    // would break the rule that dates rise strictly with the key.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM qva_versions v, qva_versions w "
                    "WHERE v.collection_key = w.collection_key "
                    "AND v.primary_key < w.primary_key AND v.action_date >= w.action_date"),
              0);
}

TEST_P(DemoNotebookInvariantsTest, TypesAreCollectionsOfTheirOwnButNotRealCollections) {
    host::Database& db = Generated();
    // Collection types are also rows of eln_collections, with section_set_key equal to
    // collection_type_key; the view must leave them out.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM qvv_collections "
                    "WHERE section_set_key = collection_type_key"),
              0);
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM eln_collections WHERE collection_type_key NOT IN "
                    "(SELECT section_set_key FROM eln_collection_types)"),
              0);
    // The query has one column, so each line is a bare name.
    QStringList names = Rows(db, "SELECT name FROM eln_collection_types ORDER BY name");
    for (const char* name : {"Person", "Experiment", "Synthesis", "Assay", "Protocol",
                             "Saved Collection Search Results", "Saved Section Search Results"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.contains(QString::fromLatin1(name)));
    }
    // Every type has its first state, and transitions stay within their type.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM eln_collection_types WHERE section_set_key NOT IN "
                    "(SELECT collection_type_key FROM eln_states WHERE position = 1)"),
              0);
    // A transition used on a collection must belong to that collection's own type.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM qva_versions, eln_transition_types, "
                    "eln_collections WHERE qva_versions.transition_type_key = "
                    "eln_transition_types.primary_key AND qva_versions.collection_key = "
                    "eln_collections.section_set_key AND eln_transition_types."
                    "collection_type_key <> eln_collections.collection_type_key"),
              0);
}

TEST_P(DemoNotebookInvariantsTest, OwnersArePersonCollectionsNamedByLastName) {
    host::Database& db = Generated();
    // Selects the key of every person collection except the Person type itself; the query is
    // pasted into the ownership check below.
    const QString persons = QStringLiteral(
        "SELECT c.section_set_key FROM eln_collections c, eln_collection_types t "
        "WHERE c.collection_type_key = t.section_set_key AND t.name = 'Person' "
        "AND c.section_set_key <> c.collection_type_key");
    // Every user has a person collection named by the last name, which owns itself.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM eln_users WHERE NOT EXISTS (SELECT 1 FROM "
                    "eln_collections c, eln_collection_types t WHERE c.collection_type_key = "
                    "t.section_set_key AND t.name = 'Person' AND c.section_set_key = "
                    "c.owner_key AND c.name = eln_users.last_name)"),
              0);
    // Every collection is owned by a person.
    EXPECT_EQ(Count(db, QStringLiteral("SELECT COUNT(*) FROM eln_collections WHERE owner_key "
                                       "NOT IN (%1)")
                            .arg(persons)),
              0);
    // These last names hold an apostrophe and a non-ASCII letter, which searches by owner name
    // must handle.
    const QStringList lastNames = Rows(db, "SELECT last_name FROM eln_users");
    EXPECT_TRUE(lastNames.contains(QStringLiteral("O'Brien")));
    EXPECT_TRUE(lastNames.contains(QStringLiteral("Müller")));
    // O'Brien owns lab collections: the owner criterion of the demo search has hits.
    EXPECT_GT(Count(db,
                    "SELECT COUNT(*) FROM qvv_collections WHERE owner_key IN (SELECT "
                    "owner_key FROM eln_collections WHERE name = 'O''Brien') "
                    "AND name <> 'O''Brien'"),
              0);
}

TEST_P(DemoNotebookInvariantsTest, NamesHoldWhatSearchesMustCopeWith) {
    const QStringList names = Rows(Generated(), "SELECT name FROM qvv_collections");
    // Each case pairs a label with a test on one name, and some collection name must pass each
    // test. This way quoting and LIKE wildcards in search values get exercised by real data.
    const std::vector<std::pair<const char*, std::function<bool(const QString&)>>> cases{
        {"apostrophe", [](const QString& n) { return n.contains(QLatin1Char('\'')); }},
        {"double quote", [](const QString& n) { return n.contains(QLatin1Char('"')); }},
        {"percent", [](const QString& n) { return n.contains(QLatin1Char('%')); }},
        {"underscore", [](const QString& n) { return n.contains(QLatin1Char('_')); }},
        {"non-ASCII",
         [](const QString& n) {
             // Any UTF-16 unit above 127 counts as non-ASCII.
             return std::any_of(n.begin(), n.end(), [](QChar c) { return c.unicode() > 127; });
         }},
    };
    for (const auto& [what, test] : cases) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), test));
    }
}

TEST_P(DemoNotebookInvariantsTest, HistoriesHoldTheHardCases) {
    host::Database& db = Generated();
    // Deleted sections were deleted by a later version of their own collection.
    EXPECT_GT(Count(db, "SELECT COUNT(*) FROM eln_sections WHERE version_deleted IS NOT NULL"), 0);
    // The deleting version must belong to the section's own collection and have a key above the
    // version that created the section.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM eln_sections s WHERE version_deleted IS NOT NULL "
                    "AND NOT EXISTS (SELECT 1 FROM qva_versions v WHERE v.primary_key = "
                    "s.version_deleted AND v.collection_key = s.collection_key "
                    "AND v.primary_key > s.version_created)"),
              0);
    // Required annotations, given and left out.
    EXPECT_GT(Count(db,
                    "SELECT COUNT(*) FROM qva_versions "
                    "WHERE annotation_required = 1 AND annotation IS NULL"),
              0);
    // Both kinds must exist: required annotations that were given, and ones left out.
    EXPECT_GT(Count(db,
                    "SELECT COUNT(*) FROM qva_versions "
                    "WHERE annotation_required = 1 AND annotation IS NOT NULL"),
              0);
    // Lab collections that never left their first state, and ones that moved.
    const QString lab = QStringLiteral(
        "SELECT COUNT(*) FROM qvv_collections c, eln_collection_types t WHERE "
        "c.collection_type_key = t.section_set_key AND t.name IN ('Experiment', 'Synthesis', "
        "'Assay', 'Protocol') AND %1 EXISTS (SELECT 1 FROM qva_versions v WHERE "
        "v.collection_key = c.section_set_key AND v.transition_type_key IS NOT NULL)");
    // The %1 slot turns the query into a count of lab collections with no transition version (NOT
    // EXISTS) and of those with at least one (EXISTS). Each count must be above zero.
    EXPECT_GT(Count(db, lab.arg(QStringLiteral("NOT"))), 0);
    EXPECT_GT(Count(db, lab.arg(QString())), 0);
}

TEST_P(DemoNotebookInvariantsTest, SomeTransitionsFallOnLocalMidnightsAtDaylightSavingChanges) {
    const QStringList dates = Rows(
        Generated(), "SELECT action_date FROM qva_versions WHERE transition_type_key IS NOT NULL");
    // Each transition is checked against both zones, and a midnight can count once for each.
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    int atMidnight = 0;
    for (const QString& text : dates) {
        QDateTime utc = QDateTime::fromString(text, Qt::ISODate);
        // The parsed time is set to UTC before converting, so the stored value is taken as a UTC
        // instant.
        utc.setTimeSpec(Qt::UTC);
        for (const QTimeZone& zone : {berlin, newYork}) {
            const QDateTime local = utc.toTimeZone(zone);
            if (local.time() != QTime(0, 0)) continue;
            // The day before, of or after a change of the zone's offset.
            const QDate day = local.date();
            const auto offset = [&zone](const QDate& d) {
                // Offsets are taken at noon, away from the early-morning hours in which a change
                // happens.
                return zone.offsetFromUtc(QDateTime(d, QTime(12, 0), zone));
            };
            // Comparing the offset two days before with two days after catches a change on the day
            // before, on the day itself or on the day after. A midnight next to Berlin's change
            // shows one offset at day minus two and another at day plus two.
            if (offset(day.addDays(-2)) != offset(day.addDays(2))) ++atMidnight;
        }
    }
    EXPECT_GE(atMidnight, 3);
}

TEST_P(DemoNotebookInvariantsTest, EveryUserSeesOnlyPartOfTheNotebook) {
    host::Database& db = Generated();
    // This total of visible collections is the upper bound each user's share must stay below.
    const int64_t all = Count(db, "SELECT COUNT(*) FROM qvv_collections");
    const QStringList users = Rows(db, "SELECT primary_key FROM eln_users ORDER BY primary_key");
    ASSERT_FALSE(users.isEmpty());
    for (const QString& user : users) {
        SCOPED_TRACE(user.toStdString());
        // The access view can list a collection more than once per grantee, so DISTINCT counts
        // each collection a user can see once.
        const int64_t visible =
            Count(db, QStringLiteral("SELECT COUNT(DISTINCT a.collection_key) FROM "
                                     "qvv_collection_access a, qvv_collections c WHERE "
                                     "a.collection_key = c.section_set_key AND a.grantee_key = %1")
                          .arg(user));
        EXPECT_GT(visible, 0);
        // Every user must see some collections but never all of them.
        EXPECT_LT(visible, all);
    }
}

TEST_P(DemoNotebookInvariantsTest, SearchFormsUseTheComponentFields) {
    host::Database& db = Generated();
    const QStringList classes =
        Rows(db, "SELECT DISTINCT class_name FROM eln_fields WHERE class_name IS NOT NULL");
    const QStringList expected{
        "QVSearchEngine9.JoinTypeField",         "QVSearchEngine9.CollectionQueryFactory",
        "QVSearchEngine9.StateQueryField",       "QVSearchEngine9.CollectionTypeField",
        "QVSearchEngine9.UnannotatedQueryField", "QVSearchEngine9.CTypeDomainField"};
    // The lists are compared as sets, so the order in which the database returns class names does
    // not matter.
    EXPECT_EQ(std::set<QString>(classes.begin(), classes.end()),
              std::set<QString>(expected.begin(), expected.end()));
    // The join type is the first column of every search-form section type.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM eln_fields f WHERE class_name IS NOT NULL AND "
                    "position = 1 AND class_name <> 'QVSearchEngine9.JoinTypeField'"),
              0);
    // In key order, the three searches are a collection search, a section search and another
    // collection search.
    EXPECT_EQ(Rows(db, "SELECT engine_class FROM eln_searches ORDER BY primary_key"),
              (QStringList{"QVSearchEngine9.CollectionSearchEngine",
                           "QVSearchEngine9.SectionSearchEngine",
                           "QVSearchEngine9.CollectionSearchEngine"}));
    // value(0) yields an empty string when no domain field exists, which then fails the
    // comparison.
    EXPECT_EQ(Rows(db,
                   "SELECT config_xml FROM eln_fields "
                   "WHERE class_name = 'QVSearchEngine9.CTypeDomainField'")
                  .value(0),
              QStringLiteral("<cTypeDomainField><collectionType key=\"2\"/><collectionType "
                             "key=\"3\"/><collectionType key=\"4\"/><collectionType key=\"5\"/>"
                             "</cTypeDomainField>"));
    // The demo criteria were written in actions, so their audit rows name a version.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM eln_state_queries"), 2);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM eln_collection_queries"), 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM eln_collection_type_queries"), 1);
    // Both state query audit rows name a key found among the versions, matching the two criteria
    // rows above.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM qva_state_queries WHERE action_key IN "
                    "(SELECT primary_key FROM qva_versions)"),
              2);
    // The owner criterion targets O'Brien, the owner whose lab collections the ownership test
    // expects to exist.
    EXPECT_EQ(Rows(db, "SELECT owners_name_target FROM eln_collection_queries"),
              QStringList{QStringLiteral("O'Brien")});
}

TEST_P(DemoNotebookGeneratorTest, RefusesAFullNotebookUntilCleared) {
    Notebook notebook = Empty();
    host::DemoNotebookGenerator::Fill(*notebook.connection, 20, 1);
    // A second Fill on a notebook already filled throws rather than adding to it.
    EXPECT_THROW(host::DemoNotebookGenerator::Fill(*notebook.connection, 20, 1), Error);
    host::DemoNotebookGenerator::Clear(*notebook.connection);
    // Clear brings the summary back to all zeros while the schema stays installed.
    EXPECT_EQ(host::NotebookSummary::Read(*notebook.connection), host::NotebookSummary{});
    EXPECT_GT(notebook.connection->SchemaVersion(), 0);
    const host::NotebookSummary again =
        host::DemoNotebookGenerator::Fill(*notebook.connection, 20, 1);
    // Taking away owner and search collections leaves exactly the 20 asked for, so the refill
    // started from an empty notebook.
    EXPECT_EQ(again.collections - again.ownerCollections - again.searches, 20);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(DemoNotebookGeneratorTest);
QVSEARCH_INSTANTIATE_DATABASE_TEST(DemoNotebookInvariantsTest);

}  // namespace
}  // namespace qvsearch::test
