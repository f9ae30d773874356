/*
 * Tests how the collection and section engines behave when a search fails, and a few conditions
 * around a successful one. Each test builds a form on the EngineTest search, writes previous hits
 * for session A, runs a search through RunSearch or SearchError on engines from
 * NewCollectionEngine and NewSectionEngine, then checks the error's number, source and
 * description. After a failure, ReadHits must still return the previous hits and ScratchRowCount
 * must be 0, so each failure is undone as a whole. Other tests check that stale scratch rows of
 * any connection are kept out of the search, that a search joins a transaction the host already
 * holds, and that only a section search writes "search complete" to the log.
 */
#include <gtest/gtest.h>

#include "ClauseCells.h"
#include "EngineTest.h"
#include "engine/CollectionSearchEngine.h"
#include "engine/SectionSearchEngine.h"
#include "host/db/Database.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::test {
namespace {

// Previous hits at both levels; cases pair an engine with hits of the other level so the level
// conversion also runs before the failure.
const HitRows kPreviousCollections = CollectionHits({10, 12, 14});
const HitRows kPreviousSections = SectionHits({{10, 100}, {11, 110}, {12, 120}});

class SearchFailureTest : public EngineTest {
protected:
    // One section with one collection criterion whose clause is the given text.
    void BuildOneCellForm(const QString& clause) {
        // The only criterion of the form, so the search fails exactly when this clause is run.
        search->AddSection(framework)->AddField(QStringLiteral("Broken"), nullptr,
                                                std::make_shared<FixedCollectionCell>(clause));
    }
};

// A final INSERT that fails (the new hits' clause is not valid SQL) comes after the previous
// hits were converted, copied and cleared: all of it is undone.
TEST_P(SearchFailureTest, AFailingStatementLeavesThePreviousHitsUntouched) {
    BuildOneCellForm(QStringLiteral("SELECT no_such_column FROM ELN_collections"));
    struct Case {
        const char* name;
        bool sectionSearch;
        const HitRows& previous;
        int32_t joinType;
        const char* status;
    };
    // Each case gives the engine, the previous hits, the join type and the status text expected
    // inside AppendQueryResults(...) in the error's source; a section search expects "creating
    // section record set".
    const Case cases[] = {
        {"section search, refine by section after collections", true, kPreviousCollections,
         kJoinTypeRefineBySection, "creating section record set"},
        {"section search, remove after collections", true, kPreviousCollections, kJoinTypeRemove,
         "creating section record set"},
        {"collection search, remove after sections", false, kPreviousSections, kJoinTypeRemove,
         "creating collection record set"},
        {"collection search, replace", false, kPreviousCollections, kJoinTypeReplace,
         "creating collection record set"},
    };
    const auto collectionEngine = NewCollectionEngine();
    const auto sectionEngine = NewSectionEngine();
    // The previous hits are written again for every case, so each case starts from its own known
    // list whatever the case before left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteHits(Db(), SessionA(), c.previous);
        // Both engines share the one search and form; the cast picks the engine's IQVObject side
        // that SearchError takes.
        IQVObject& engine = c.sectionSearch ? static_cast<IQVObject&>(*sectionEngine)
                                            : static_cast<IQVObject&>(*collectionEngine);
        const Error error = SearchError(engine, c.joinType);
        EXPECT_EQ(error.Number(), Error::kObjectError);
        // Only the start of the source is fixed: the method, the step and its status, followed by
        // a slash.
        EXPECT_TRUE(error.Source().startsWith(
            QStringLiteral("CollectionSearchEngine::XMLSearch/AppendQueryResults(") +
            QString::fromLatin1(c.status) + QStringLiteral(")/")))
            << error.ToString().toStdString();
        EXPECT_EQ(ReadHits(Db(), SessionA()), c.previous);
        EXPECT_EQ(ScratchRowCount(Db()), 0);
    }
}

TEST_P(SearchFailureTest, AnUnknownJoinTypeIsRefusedAndChangesNothing) {
    BuildStandardForm();
    const auto collectionEngine = NewCollectionEngine();
    const auto sectionEngine = NewSectionEngine();
    // The join tests use types 0 to 6; 7, -1 and 9 fall outside them, one below and two above.
    for (const int32_t joinType : {7, -1, 9}) {
        SCOPED_TRACE(joinType);
        // The level conversion that runs before the join is undone too.
        WriteHits(Db(), SessionA(), kPreviousSections);
        // A collection search after section hits, so the engine converts levels before it reaches
        // the join type and refuses it.
        Error error = SearchError(*collectionEngine, joinType);
        EXPECT_EQ(error.Number(), Error::kObjectError);
        EXPECT_EQ(error.Description(), QStringLiteral("join type not supported"));
        // Unlike the other sources, this one ends in "AppendQueryResults" with no slash and
        // nothing after it.
        EXPECT_EQ(error.Source(),
                  QStringLiteral("CollectionSearchEngine::XMLSearch/AppendQueryResults(creating "
                                 "collection record set)/AppendQueryResults"));
        EXPECT_EQ(ReadHits(Db(), SessionA()), kPreviousSections);

        WriteHits(Db(), SessionA(), kPreviousCollections);
        error = SearchError(*sectionEngine, joinType);
        EXPECT_EQ(error.Description(), QStringLiteral("join type not supported"));
        EXPECT_EQ(error.Source(),
                  QStringLiteral("CollectionSearchEngine::XMLSearch/AppendQueryResults(creating "
                                 "section record set)/AppendQueryResults"));
        EXPECT_EQ(ReadHits(Db(), SessionA()), kPreviousCollections);
        EXPECT_EQ(ScratchRowCount(Db()), 0);
    }
}

TEST_P(SearchFailureTest, AFormWithoutConditionsHasNoContent) {
    // No field gives a condition at collection level: Plain has no criterion, Empty has an empty
    // clause, and Sections is section-level.
    const std::shared_ptr<TestSection> section = search->AddSection(framework);
    section->AddField(QStringLiteral("Plain"), nullptr, std::make_shared<PlainCell>());
    section->AddField(QStringLiteral("Empty"), nullptr,
                      std::make_shared<FixedCollectionCell>(QString()));
    // A section-level condition counts in a section search only.
    section->AddField(QStringLiteral("Sections"), nullptr,
                      std::make_shared<FixedSectionCell>(SectionClause()));
    WriteHits(Db(), SessionA(), kPreviousCollections);
    const Error error = SearchError(*NewCollectionEngine(), kJoinTypeReplace);
    EXPECT_EQ(error.Number(), 9);
    EXPECT_EQ(error.Description(), QStringLiteral("the specified query has no content"));
    // The source names "Sections", the last cell of the section, as the step at which the missing
    // content was found.
    EXPECT_EQ(error.Source(), QStringLiteral("CollectionSearchEngine::XMLSearch/AppendQueryResults("
                                             "getting where clause of cell \"Sections\")/"));
    EXPECT_EQ(ReadHits(Db(), SessionA()), kPreviousCollections);

    // The section engine accepts the same form because the section clause now counts; its hits
    // come from the keys of SectionClause.
    RunSearch(*NewSectionEngine(), kJoinTypeReplace);
    // Replace leaves only these three section hits: 10/101, 11/111 and 12/120.
    EXPECT_EQ(ReadHits(Db(), SessionA()), SectionHits({{10, 101}, {11, 111}, {12, 120}}));
}

TEST_P(SearchFailureTest, AFailingCellIsNamedInTheError) {
    // Cell A gives a valid clause and the failing cell comes after it, so a failure in a later
    // cell still leaves the hits untouched.
    const std::shared_ptr<TestSection> section = search->AddSection(framework);
    section->AddField(QStringLiteral("A"), nullptr,
                      std::make_shared<FixedCollectionCell>(ClauseA()));
    section->AddField(QStringLiteral("Broken"), nullptr,
                      std::make_shared<FailingCell>(Error(5, QStringLiteral("Inner::Proc"),
                                                          QStringLiteral("bad criterion"))));
    WriteHits(Db(), SessionA(), kPreviousCollections);
    const Error error = SearchError(*NewCollectionEngine(), kJoinTypeReplace);
    // The cell's number 5 is kept, while the source and the description are both prefixed with the
    // step and "FailingCell.SetClause".
    EXPECT_EQ(error.Number(), 5);
    EXPECT_EQ(error.Source(),
              QStringLiteral("CollectionSearchEngine::XMLSearch/AppendQueryResults(getting where "
                             "clause of cell \"Broken\")/FailingCell.SetClause/Inner::Proc"));
    EXPECT_EQ(error.Description(),
              QStringLiteral("while calling FailingCell.SetClause: bad criterion"));
    EXPECT_EQ(ReadHits(Db(), SessionA()), kPreviousCollections);
}

TEST_P(SearchFailureTest, ABadJoinTypeAttributeIsATypeMismatch) {
    BuildStandardForm();
    const auto engine = NewCollectionEngine();
    pugi::xml_document command;
    // A joinType that is not a number fails with kTypeMismatch and the bare XMLSearch source,
    // before any AppendQueryResults step starts.
    command.append_child("search").append_attribute("joinType").set_value("refine");
    pugi::xml_document result;
    test::ExpectError([&] { engine->XMLDoCommand(command.document_element(), result); },
                      {.number = Error::kTypeMismatch,
                       .source = QStringLiteral("CollectionSearchEngine::XMLSearch/")});
}

// The scratch table is the connection's own: rows another connection keeps there never reach
// this one's search, and stale rows of this connection are emptied before the search reads it.
TEST_P(SearchFailureTest, ScratchRowsOfOtherSearchesNeverLeakIn) {
    BuildStandardForm();
    const auto engine = NewCollectionEngine();
    // A second connection to the same database, whose scratch rows must stay its own.
    const std::shared_ptr<host::Database> other = OpenConnection();
    // Each stale row is a scratch row for session A's collection 13, the one key the new hits {11,
    // 12, 13, 14} have that the previous {10, 12, 14} lack.
    const QString stale = QStringLiteral(
                              "INSERT INTO eln_hit_lists_2(session_key, collection_key, "
                              "section_key) VALUES (%1, 13, NULL)")
                              .arg(SessionA());
    // Stale rows live until the transaction that wrote them ends (PostgreSQL empties the
    // scratch table at every commit): the searches run inside the host's transaction. SQLite has
    // one write transaction at a time; there the other connection's rows stay without one.
    const bool otherInTransaction = GetBackend() == host::Backend::kPostgres;
    if (otherInTransaction) other->BeginTrans();
    other->Execute(stale);
    WriteHits(Db(), SessionA(), kPreviousCollections);
    Db().BeginTrans();
    // A stale row of this very connection, written inside the same transaction the searches will
    // run in.
    Db().Execute(stale);

    RunSearch(*engine, kJoinTypeRefineByCollection);
    // Refine by collection keeps the previous hits the search also found: {10, 12, 14} against
    // {11, 12, 13, 14} gives {12, 14}, with no 13 from either stale row.
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({12, 14}));
    // Written again, since the first search emptied the scratch table, so the second search meets
    // a stale row too.
    Db().Execute(stale);
    RunSearch(*engine, kJoinTypeRemove);
    // Remove takes the new hits {11, 12, 13, 14} out of {12, 14}, which leaves nothing.
    EXPECT_EQ(ReadHits(Db(), SessionA()), HitRows{});

    EXPECT_EQ(ScratchRowCount(Db()), 0);
    // This connection's scratch table is empty after the searches, while the other connection
    // still holds its single row.
    EXPECT_EQ(ScratchRowCount(*other), 1);
    Db().CommitTrans();
    // The other connection's transaction exists only on PostgreSQL, so only there is it rolled
    // back.
    if (otherInTransaction) other->RollbackTrans();
}

// A search the host runs inside its own transaction joins it; the host's rollback undoes it.
TEST_P(SearchFailureTest, ASearchJoinsTheHostsTransaction) {
    BuildStandardForm();
    const auto engine = NewCollectionEngine();
    WriteHits(Db(), SessionA(), kPreviousCollections);
    Db().BeginTrans();
    RunSearch(*engine, kJoinTypeRemove);
    // Remove takes {11, 12, 13, 14} out of {10, 12, 14}, which leaves {10}.
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({10}));
    // The search neither committed nor ended the host's transaction, so the rollback below still
    // covers its writes.
    EXPECT_TRUE(Db().InTransaction());
    Db().RollbackTrans();
    EXPECT_EQ(ReadHits(Db(), SessionA()), kPreviousCollections);
}

TEST_P(SearchFailureTest, OnlyASectionSearchLogsItsCompletion) {
    BuildStandardForm();
    RunSearch(*NewCollectionEngine(), kJoinTypeReplace);
    // The collection search writes no "search complete" line.
    EXPECT_FALSE(framework->log.contains(QStringLiteral("search complete")));
    RunSearch(*NewSectionEngine(), kJoinTypeReplace);
    // After both searches the log holds exactly one line, so the collection search wrote nothing
    // to it at all.
    EXPECT_EQ(framework->log, QStringList{QStringLiteral("search complete")});
}

// Each TEST_P above runs once for every parameter this macro supplies.
QVSEARCH_INSTANTIATE_DATABASE_TEST(SearchFailureTest);

}  // namespace
}  // namespace qvsearch::test
