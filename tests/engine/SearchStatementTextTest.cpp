/*
 * Checks the exact SQL text the collection and section search engines send, as captured by the
 * fixture's recording database. Kind 1 databases use INTERSECT, UNION, MINUS and WITH, while other
 * kinds use IN and NOT IN. SetUp builds the statements that recur across tests, using the
 * connection's parameter markers. Helpers assemble the statements whose text depends on the kind
 * or on the search level. Each test adds sections with fixed cells, writes previous hits, runs one
 * engine with a join type, then compares the recorded statements, in order, and the resulting hit
 * rows.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "ClauseCells.h"
#include "EngineTest.h"
#include "cells/CollectionQuery.h"
#include "engine/CollectionSearchEngine.h"
#include "engine/SectionSearchEngine.h"
#include "support/RecordingDatabase.h"

namespace qvsearch::test {
namespace {

// The statements a search runs, word for word, as the database object receives them.
class SearchStatementTextTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // If the base setup failed fatally, the framework and recorder cannot be relied on, so
        // nothing below runs.
        if (HasFatalFailure()) return;
        recorder = framework->recorder;
        // The session key is spliced into most statements as literal text; only the copy and the
        // clear statements use parameter markers.
        session = QString::number(SessionA());
        insertHits =
            QStringLiteral("INSERT INTO ELN_hit_lists(session_key, collection_key, section_key) ");
        // Collapses the session's hits into the scratch table ELN_hit_lists_2 with one row per
        // collection and a NULL section. For example, 10/100 and 10/101 become a single row
        // 10/NULL.
        copyGrouped = QStringLiteral(
                          "INSERT INTO ELN_hit_lists_2(session_key, collection_key, section_key) "
                          "SELECT session_key, collection_key, NULL FROM ELN_hit_lists WHERE "
                          "session_key = ") +
                      Db().ParameterMarker(QStringLiteral(":sesKey")) +
                      QStringLiteral(" GROUP BY session_key, collection_key");
        // Clears all of the session's hits before the converted or copied rows are inserted back.
        clear = QStringLiteral("DELETE FROM ELN_hit_lists WHERE session_key = ") +
                Db().ParameterMarker(QStringLiteral(":sKey"));
    }

    // Kind 1 uses set operators; kind 2 and every other kind the database may report use IN and
    // NOT IN.
    bool SetOperators() const { return recorder->DatabaseKind() == kDatabaseKindSetOperators; }

    // A collection refine whose previous hits are collections deletes those that statement does
    // not find again; kind 1 takes the collection column of its statement's rows.
    QString DropCollectionsNotFound(const QString& statement) const {
        // IS NOT TRUE deletes rows where IN gives false and also rows where it gives NULL. On kind
        // 1 the statement returns three columns, so it is wrapped as the CTE "found" and only
        // hit_collection is selected. Other kinds' statements already select the key column alone.
        return QStringLiteral("DELETE FROM ELN_hit_lists WHERE session_key = ") + session +
               QStringLiteral(" AND (collection_key IN (") +
               (SetOperators()
                    ? QStringLiteral("WITH found(hit_session, hit_collection, hit_section) AS (") +
                          statement + QStringLiteral(") SELECT hit_collection FROM found")
                    : statement) +
               QStringLiteral(")) IS NOT TRUE");
    }

    // Counts the session's hits at the other level. A section search counts collection rows (null
    // section_key), and a collection search counts section rows (the NOT form). In the first test
    // the collection search finds section hits, and the conversion statements follow this count.
    QString OtherLevelCount(bool sectionSearch) const {
        return QStringLiteral("SELECT COUNT(*) FROM ELN_hit_lists WHERE ") +
               (sectionSearch ? QString() : QStringLiteral("NOT ")) +
               Db().IsNullTest(QStringLiteral("section_key")) +
               QStringLiteral(" AND session_key = ") + session;
    }

    std::shared_ptr<RecordingDatabase> recorder;
    QString session;
    QString insertHits;
    QString copyGrouped;
    QString clear;
    // Per the tests' data, c1 finds collection 11 (Beta) and c2 finds every collection above 10.
    const QString c1 =
        QStringLiteral("SELECT section_set_key FROM ELN_collections WHERE name = 'Beta xy'");
    const QString c2 =
        QStringLiteral("SELECT section_set_key FROM ELN_collections WHERE section_set_key > 10");
    // The engine empties the scratch table around its work; each expected list begins and ends
    // with this statement.
    const QString emptyScratch = QStringLiteral("DELETE FROM ELN_hit_lists_2");
};

// Two collection criteria of one section; refine by section after section hits: the previous
// hits are collapsed to their collections first.
TEST_P(SearchStatementTextTest, CollectionSearchRefiningSectionHits) {
    const std::shared_ptr<TestSection> section = search->AddSection(framework);
    section->AddField(QStringLiteral("c1"), nullptr, std::make_shared<FixedCollectionCell>(c1));
    section->AddField(QStringLiteral("c2"), nullptr, std::make_shared<FixedCollectionCell>(c2));
    // The previous section hits 10/100, 11/110 and 12/120 collapse to collections 10, 11 and 12.
    // The search finds c1 ∩ c2 = {11}, so the refine keeps only 11.
    WriteHits(Db(), SessionA(), SectionHits({{10, 100}, {11, 110}, {12, 120}}));
    RunSearch(*NewCollectionEngine(), kJoinTypeRefineBySection);

    // Kind 1 intersects the two clauses inside one IN and selects the three hit columns. Other
    // kinds AND two IN tests and select the key column only, as DropCollectionsNotFound expects.
    const QString statement =
        SetOperators()
            ? QStringLiteral("SELECT ") + session +
                  QStringLiteral(
                      ", QVV_collections.section_set_key, NULL FROM QVV_collections WHERE "
                      "QVV_collections.section_set_key IN ((") +
                  c1 + QStringLiteral(") INTERSECT (") + c2 + QStringLiteral("))")
            : QStringLiteral(
                  "SELECT section_set_key FROM QVV_collections WHERE "
                  "QVV_collections.section_set_key IN (") +
                  c1 + QStringLiteral(") AND QVV_collections.section_set_key IN (") + c2 +
                  QStringLiteral(")");
    // Once converted, the previous collections that the search does not find again are deleted.
    const QStringList expected = {
        emptyScratch,
        OtherLevelCount(false),
        copyGrouped,
        clear,
        insertHits +
            QStringLiteral(" SELECT session_key, ELN_hit_lists_2.collection_key, NULL FROM "
                           "ELN_hit_lists_2"),
        emptyScratch,
        DropCollectionsNotFound(statement),
        emptyScratch,
    };
    // Comparing the whole list checks both the text and the order of every statement.
    EXPECT_EQ(recorder->statements, expected);
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({11}));
}

// Exclude by section after collection hits: the previous hits are expanded to the live sections
// the user may see.
// A database of another kind than 1 and 2 is searched as kind 2.
TEST_P(SearchStatementTextTest, SectionSearchExcludingCollectionHits) {
    // With nothing reported, the connection's own kind decides. With 7 reported, SetOperators() is
    // false, so the kind-2 text is expected even on a kind-1 connection.
    for (const std::optional<int32_t> reported :
         {std::optional<int32_t>(), std::optional<int32_t>(7)}) {
        SCOPED_TRACE(reported ? "reported kind 7" : "the connection's kind");
        recorder->reportedKind = reported;
        recorder->statements.clear();
        // A fresh search is built on each pass, so the second pass does not pile a second section
        // onto the first.
        search =
            std::make_shared<TestSearch>(EngineDataset::kSearchKey, QStringLiteral("Experiments"));
        const std::shared_ptr<TestSection> section = search->AddSection(framework);
        section->AddField(QStringLiteral("c1"), nullptr, std::make_shared<FixedCollectionCell>(c1));
        WriteHits(Db(), SessionA(), CollectionHits({11}));
        RunSearch(*NewSectionEngine(), kJoinTypeExcludeBySection);

        // The join with QVV_collection_access through alias v1 limits the new hits to sections of
        // collections granted to user 5.
        QString statement = QStringLiteral("SELECT ") + session +
                            QStringLiteral(
                                ", QVV_search_sections.collection_key, section_key FROM "
                                "QVV_search_sections, QVV_collection_access ") +
                            Db().TableAlias(QStringLiteral("v1")) +
                            QStringLiteral(
                                " WHERE QVV_search_sections.collection_key = v1.collection_key"
                                " AND v1.grantee_key = 5");
        // Kind 1 drops the previous rows afterwards with MINUS in the final insert. Other kinds
        // exclude them inside the statement with NOT IN against the copied rows in the scratch
        // table.
        if (SetOperators()) {
            statement += QStringLiteral(" AND QVV_search_sections.collection_key IN ((") + c1 +
                         QStringLiteral("))");
        } else {
            statement += QStringLiteral(" AND QVV_search_sections.collection_key IN (") + c1 +
                         QStringLiteral(
                             ") AND QVV_search_sections.section_key NOT IN (SELECT "
                             "section_key FROM ELN_hit_lists_2 WHERE session_key = ") +
                         session + QStringLiteral(")");
        }
        const QString finalInsert =
            insertHits + QStringLiteral("(") + statement + QStringLiteral(")") +
            (SetOperators()
                 ? QStringLiteral(" MINUS SELECT session_key, collection_key, section_key "
                                  "FROM ELN_hit_lists_2")
                 : QString());
        // After the expansion, the session's section rows are copied whole, without grouping, into
        // the scratch table. This copy is what the exclusion reads once the session's hits are
        // cleared.
        const QStringList expected = {
            emptyScratch,
            OtherLevelCount(true),
            copyGrouped,
            clear,
            insertHits +
                QStringLiteral(" SELECT session_key, ELN_hit_lists_2.collection_key, "
                               "ELN_sections.primary_key FROM ELN_hit_lists_2, ELN_sections, "
                               "QVV_collection_access ") +
                Db().TableAlias(QStringLiteral("v1")) +
                QStringLiteral(
                    " WHERE ELN_hit_lists_2.collection_key = ELN_sections.collection_key AND ") +
                Db().IsNullTest(QStringLiteral("ELN_sections.version_deleted")) +
                QStringLiteral(" AND ELN_hit_lists_2.collection_key = v1.collection_key"
                               " AND v1.grantee_key = 5"),
            emptyScratch,
            QStringLiteral(
                "INSERT INTO ELN_hit_lists_2(session_key, collection_key, section_key) "
                "SELECT session_key, collection_key, section_key FROM ELN_hit_lists WHERE "
                "session_key = ") +
                Db().ParameterMarker(QStringLiteral(":sesKey")),
            clear,
            finalInsert,
            emptyScratch,
        };
        EXPECT_EQ(recorder->statements, expected);
        // Beta (11) is excluded; Alpha is not among the new hits' collections.
        EXPECT_EQ(ReadHits(Db(), SessionA()), HitRows{});
    }
}

// Two sections with conditions give two SELECTs joined by UNION; used inside IN (kind 2, refine
// by collection) each selects the key column only.
TEST_P(SearchStatementTextTest, SectionsAreJoinedByUnion) {
    // Each section holds one condition, so each yields its own SELECT.
    search->AddSection(framework)->AddField(QStringLiteral("c1"), nullptr,
                                            std::make_shared<FixedCollectionCell>(c1));
    search->AddSection(framework)->AddField(QStringLiteral("c2"), nullptr,
                                            std::make_shared<FixedCollectionCell>(c2));
    WriteHits(Db(), SessionA(), CollectionHits({10, 11, 12}));
    RunSearch(*NewCollectionEngine(), kJoinTypeRefineByCollection);

    const QString statement =
        SetOperators()
            ? QStringLiteral("SELECT ") + session +
                  QStringLiteral(
                      ", QVV_collections.section_set_key, NULL FROM QVV_collections WHERE "
                      "QVV_collections.section_set_key IN ((") +
                  c1 + QStringLiteral(")) UNION SELECT ") + session +
                  QStringLiteral(
                      ", QVV_collections.section_set_key, NULL FROM QVV_collections WHERE "
                      "QVV_collections.section_set_key IN ((") +
                  c2 + QStringLiteral("))")
            : QStringLiteral(
                  "SELECT section_set_key FROM QVV_collections WHERE "
                  "QVV_collections.section_set_key IN (") +
                  c1 +
                  QStringLiteral(
                      ") UNION SELECT section_set_key FROM QVV_collections WHERE "
                      "QVV_collections.section_set_key IN (") +
                  c2 + QStringLiteral(")");
    // The previous hits are already collections, so no conversion statements follow the count. The
    // join is a single delete of the previous collections that the union does not find.
    const QStringList expected = {emptyScratch, emptyScratch, OtherLevelCount(false),
                                  DropCollectionsNotFound(statement), emptyScratch};
    EXPECT_EQ(recorder->statements, expected);
    // Beta (11) and every collection above 10 that was a previous hit.
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({11, 12}));
}

// A component cell's condition on the searched row goes into the collection search's WHERE
// beside the intersected clauses, on both kinds; a section search intersects its clause.
TEST_P(SearchStatementTextTest, RowConditionsJoinTheCollectionSearchRow) {
    const std::shared_ptr<TestSection> section = search->AddSection(framework);
    section->AddField(QStringLiteral("c1"), nullptr, std::make_shared<FixedCollectionCell>(c1));
    section->AddField(QStringLiteral("row"), nullptr,
                      std::make_shared<FixedRowCell>(c2, QStringLiteral("section_set_key > 10")));
    RunSearch(*NewCollectionEngine(), kJoinTypeReplace);
    const QString select =
        QStringLiteral("SELECT ") + session +
        QStringLiteral(
            ", QVV_collections.section_set_key, NULL FROM QVV_collections WHERE "
            "QVV_collections.section_set_key > 10 AND QVV_collections.section_set_key IN (") +
        (SetOperators() ? QStringLiteral("(") + c1 + QStringLiteral("))")
                        : c1 + QStringLiteral(")"));
    // Only this fragment is checked, with contains, so the surrounding statements may differ
    // between kinds.
    EXPECT_TRUE(recorder->statements.join(QLatin1Char('\n')).contains(select))
        << recorder->statements.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({11}));

    recorder->statements.clear();
    // The section engine does not use the row condition; it intersects the cell's clause c2
    // instead.
    RunSearch(*NewSectionEngine(), kJoinTypeReplace);
    const QString all = recorder->statements.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QStringLiteral("QVV_collections.section_set_key > 10")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(c2)) << all.toStdString();
}

// The collection cell's name and owner criteria test the searched row in a collection search
// (the owner's collections through the row's owner_key, not a SELECT of their keys), on both
// kinds; a section search intersects the cell's clause as before.
TEST_P(SearchStatementTextTest, CollectionCellCriteriaTestTheSearchedRow) {
    // This key appears in the owner subquery as collection_type_key = 4.
    framework->ownerCollectionTypeKey = 4;
    const std::shared_ptr<TestSection> section = search->AddSection(framework);
    const std::shared_ptr<TestHostSectionCell> hostCell =
        section->AddField(QStringLiteral("c"), nullptr);
    pugi::xml_document document;
    // The name test uses contains with target XY, and the owner name test uses is with target
    // curie.
    ASSERT_TRUE(document.load_string(
        "<collectionQuery isNameSearch='true' nameComparison='contains' nameTarget='XY'"
        " isOwnersNameSearch='true' OwnersNameComparison='is' OwnersNameTarget='curie'/>"));
    const std::shared_ptr<CollectionQuery> cell =
        CollectionQuery::Create(DataArg(document.document_element()), framework, hostCell);
    hostCell->HoldObject(cell);
    TerminateAtTearDown(cell);

    RunSearch(*NewCollectionEngine(), kJoinTypeReplace);
    const QString all = recorder->statements.join(QLatin1Char('\n'));
    // The contains target is lowercased and wrapped as %xy%, while is keeps curie without
    // wildcards. Both columns pass through the database's lowercase function.
    const QString where =
        QStringLiteral(" FROM QVV_collections WHERE ") + Db().LowerCaseFunction() +
        QStringLiteral("(QVV_collections.name) LIKE ") +
        Db().SqlLiteral(QStringLiteral("%xy%"), true) +
        QStringLiteral(
            " AND QVV_collections.owner_key IN (SELECT owner_key FROM ELN_collections"
            " WHERE collection_type_key = 4 AND ") +
        Db().LowerCaseFunction() + QStringLiteral("(name) LIKE ") +
        Db().SqlLiteral(QStringLiteral("curie"), false) + QLatin1Char(')');
    EXPECT_TRUE(all.contains(where)) << all.toStdString();
    // The cell tests the searched row directly, so no SELECT of collection keys is intersected.
    EXPECT_FALSE(all.contains(QStringLiteral("QVV_collections.section_set_key IN")))
        << all.toStdString();
    // Per the tests' data, the name and owner tests match collections 11, 13 and 14.
    EXPECT_EQ(ReadHits(Db(), SessionA()), CollectionHits({11, 13, 14}));

    recorder->statements.clear();
    RunSearch(*NewSectionEngine(), kJoinTypeReplace);
    QString clause;
    // Builds the cell's own clause with a fresh command. This is the text the section search is
    // expected to have sent.
    cell->SetClause(*Db().NewCommand(), clause);
    const QString sectionStatements = recorder->statements.join(QLatin1Char('\n'));
    EXPECT_TRUE(sectionStatements.contains(clause)) << sectionStatements.toStdString();
    EXPECT_FALSE(sectionStatements.contains(QStringLiteral("QVV_collections.owner_key")))
        << sectionStatements.toStdString();
    // The live sections of 11, 13 and 14 that user 5 may see: 11's, through the group (13's
    // only section is deleted, 14 is granted to user 6 only).
    EXPECT_EQ(ReadHits(Db(), SessionA()), SectionHits({{11, 110}, {11, 111}}));
}

// The TEST_P cases run only for the parameters this instantiation supplies.
QVSEARCH_INSTANTIATE_DATABASE_TEST(SearchStatementTextTest);

}  // namespace
}  // namespace qvsearch::test
