/*
 * Tests the collection type query cell, first for its XML reading and writing and the way its
 * saved flag reacts, then against a database for the SQL clause it builds and the row Save stores.
 * The database tests seed two collection types with their collections. Before any cell is made,
 * they install a CollectionTypeField as the site field's tag. The cell's clause and its Save both
 * run through that site.
 */
#include <gtest/gtest.h>

#include "cells/CollectionTypeQuery.h"
#include "fields/CollectionTypeField.h"
#include "qvsearch/Error.h"
#include "support/CellDatabaseTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch {
namespace {

using test::CellDatabaseTest;
using test::MakeSite;
using test::TestFramework;
using test::Xml;
using test::XmlText;

// The parsed document is a local, so the cell is created from its root element while the document
// is still alive.
std::shared_ptr<CollectionTypeQuery> FromXml(const test::CellSite& site, const QString& text) {
    const auto document = Xml(text);
    return CollectionTypeQuery::Create(DataArg(document->document_element()), site.framework,
                                       site.cell);
}

// The cell's storage XML goes under a scratch <p> element and only that element's first child is
// returned, so the result can be compared directly with the text the cell was made from.
QString WrittenXml(CollectionTypeQuery& cell) {
    pugi::xml_document document;
    cell.XMLAppendData(document.append_child("p"), QStringLiteral("storage"));
    return XmlText(document.document_element().first_child());
}

TEST(CollectionTypeQueryXmlTest, XmlKindsAndErrors) {
    const test::CellSite site = MakeSite(std::make_shared<TestFramework>(nullptr), 12, 7);
    const QString xml =
        "<collectionTypeQuery isSearch=\"true\" nameComparison=\"starts with\" "
        "targetName=\"Exp\"/>";
    const auto cell = FromXml(site, xml);
    EXPECT_TRUE(cell->Saved());
    // The written text must equal the input exactly, including attribute order and the quoting
    // style.
    EXPECT_EQ(WrittenXml(*cell), xml);

    // Applying the element the cell already holds is not a change, so the cell stays saved.
    cell->SetData("xml", DataArg(Xml(xml)->document_element()));
    EXPECT_TRUE(cell->Saved());
    // This element carries only targetName, so isSearch and nameComparison keep their values, as
    // the next checks show.
    cell->SetData("xml",
                  DataArg(Xml("<collectionTypeQuery targetName='exp'/>")->document_element()));
    EXPECT_FALSE(cell->Saved());
    EXPECT_EQ(cell->TargetName(), "exp");
    EXPECT_EQ(cell->NameComparison(), "starts with");

    // The failing attribute raises a type mismatch sourced from XMLBoolean, and the check below
    // shows isSearch keeps its earlier true.
    test::ExpectError(
        [&] {
            cell->SetData(
                "xml", DataArg(Xml("<collectionTypeQuery isSearch='sure'/>")->document_element()));
        },
        {.number = Error::kTypeMismatch, .source = "XMLBoolean"});
    EXPECT_TRUE(cell->IsSearch());
    // Unlike the settingless cells, this class refuses to be created from empty data.
    EXPECT_THROW(CollectionTypeQuery::Create(DataArg(), site.framework, site.cell), Error);
}

class CollectionTypeQueryDbTest : public CellDatabaseTest {
protected:
    // An early return after a fatal base failure stops seeding on a database that is not ready.
    // Type 20's name mixes a non-ASCII capital, an apostrophe and a percent sign, which exercises
    // lower-casing, quoting and LIKE handling.
    void SetUp() override {
        CellDatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        data->AddType(10, "Experiment");
        data->AddType(20, QString::fromUtf8("Ärger's 100%"));
        data->AddCollection(11, 10, "e1");
        data->AddCollection(12, 10, "Experiment log");
        data->AddCollection(21, 20, "a1");
        field = std::make_shared<CollectionTypeField>();
        field->Initialize(framework, site.field, DataArg());
        site.field->tag = field;
    }

    // The null check covers a SetUp that returned before the field was made, and the field is
    // terminated before the base tears the database down.
    void TearDown() override {
        if (field) field->Terminate();
        field.reset();
        CellDatabaseTest::TearDown();
    }

    // The clause starts as "unset", so an empty result proves SetClause wrote an empty clause
    // rather than leaving the string alone.
    QString Clause(CollectionTypeQuery& cell) {
        auto command = Db().NewCommand();
        QString clause = QStringLiteral("unset");
        cell.SetClause(*command, clause);
        return clause;
    }

    // When no row exists for section 12 and field 7, the recordset is empty and the cell starts
    // with defaults; the save test relies on this when it expects isSearch to be false.
    std::shared_ptr<CollectionTypeQuery> StoredCell() {
        auto row = Db().OpenParameterRecordset(
            "SELECT * FROM ELN_collection_type_queries WHERE section_key = 12 AND field_key = 7",
            {});
        return CollectionTypeQuery::Create(DataArg(row), framework, site.cell);
    }

    std::shared_ptr<CollectionTypeField> field;
};

TEST_P(CollectionTypeQueryDbTest, ClauseSelectsCollectionsOfMatchingTypes) {
    // With isSearch false the clause is empty, whatever the comparison is.
    const auto off = FromXml(site, "<collectionTypeQuery isSearch='false' nameComparison='is'/>");
    EXPECT_EQ(Clause(*off), QString());

    const auto cell = FromXml(
        site,
        "<collectionTypeQuery isSearch='true' nameComparison='starts with' targetName='Exp'/>");
    // Worked example: "Exp" with "starts with" becomes the literal 'exp%'. It is matched against
    // the lower-cased names of type rows, which are the rows where section_set_key equals
    // collection_type_key. The outer condition then drops those type rows, so only collections
    // remain.
    EXPECT_EQ(Clause(*cell),
              "SELECT section_set_key FROM ELN_collections WHERE "
              "(ELN_collections.collection_type_key IN (SELECT section_set_key FROM "
              "ELN_collections WHERE section_set_key = collection_type_key AND " +
                  Db().LowerCaseFunction() + "(name) LIKE " +
                  Db().SqlLiteral(QStringLiteral("exp%"), true) +
                  ") AND ELN_collections.section_set_key <> "
                  "ELN_collections.collection_type_key)");

    struct Case {
        const char* attributes;
        std::set<int32_t> keys;
    };
    // Traced against the seed data: 'EXP' matches the type "Experiment", so collections 11 and 12.
    // "experiment log" is a collection name, not a type name, so nothing. The '%' in "'S 100%" is
    // matched literally, giving 21. A doubled quote is compared as two quotes and finds nothing.
    const Case cases[] = {
        {"nameComparison='starts with' targetName='EXP'", {11, 12}},
        {"nameComparison='is' targetName='experiment log'", {}},
        {"nameComparison='contains' targetName=\"'S 100%\"", {21}},
        {"nameComparison='ends with' targetName='ment'", {11, 12}},
        {"nameComparison='is' targetName=\"ärger''s 100%\"", {}},
        {"nameComparison='is' targetName=\"ärger's 100%\"", {21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto query =
            FromXml(site, QStringLiteral("<collectionTypeQuery isSearch='true' ") +
                              QString::fromUtf8(c.attributes) + QStringLiteral("/>"));
        EXPECT_EQ(data->Keys(Clause(*query)), c.keys);
    }
    const auto unknown =
        FromXml(site, "<collectionTypeQuery isSearch='true' nameComparison='equals'/>");
    // An unknown comparison is accepted when the cell is created and fails only when the clause is
    // built.
    EXPECT_THROW(Clause(*unknown), Error);
}

TEST_P(CollectionTypeQueryDbTest, SaveCreatesTheDefaultRowThroughTheFieldThenUpdatesIt) {
    const auto cell = StoredCell();
    EXPECT_FALSE(cell->IsSearch());
    // The target mixes a quote, SQL text, a comment marker, LIKE wildcards, a backslash and a
    // non-ASCII letter. Later checks expect it to be stored back unchanged and the collections
    // table to keep its 5 rows.
    const QString awkward = QString::fromUtf8("Exp'; DELETE FROM eln_collections; -- %_\\ ü");
    pugi::xml_document document;
    pugi::xml_node element = document.append_child("collectionTypeQuery");
    element.append_attribute("isSearch") = "true";
    element.append_attribute("nameComparison") = "contains";
    element.append_attribute("targetName") = awkward.toUtf8().constData();

    Recorder().Clear();
    // The recorder shows only the lookup and the insert of the default row, yet the audit table
    // below holds both the default row and its update.
    const int32_t action = InAction([&] { cell->Save(element, QVariant()); });
    EXPECT_TRUE(cell->Saved());
    ASSERT_EQ(Recorder().statements.size(), 2);
    EXPECT_EQ(Recorder().statements[0],
              "SELECT * FROM ELN_collection_type_queries WHERE section_key = 12 AND field_key = 7");
    EXPECT_EQ(Recorder().statements[1],
              "INSERT INTO ELN_collection_type_queries(section_key, field_key, is_search, "
              "name_comparison) VALUES(12, 7, 0, 'is' )");

    const host::SqlResult audit = Rows(
        "SELECT action_key, is_search, name_comparison, target_name FROM "
        "qva_collection_type_queries WHERE section_key = 12 AND field_key = 7");
    ASSERT_EQ(audit.Rows().size(), 2u) << "the default row, then its update";
    // The update's audit row carries the action key returned by InAction.
    EXPECT_EQ(audit.Rows()[1][0].toInt(), action);
    const auto stored = StoredCell();
    EXPECT_TRUE(stored->IsSearch());
    EXPECT_EQ(stored->NameComparison(), "contains");
    EXPECT_EQ(stored->TargetName(), awkward);
    EXPECT_EQ(Rows("SELECT * FROM eln_collections").Rows().size(), 5u);

    Recorder().Clear();
    // Saving the same element again finds nothing changed and issues no statement.
    cell->Save(element, QVariant());
    EXPECT_TRUE(Recorder().statements.isEmpty()) << "a second save without changes";
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(CollectionTypeQueryDbTest);

}  // namespace
}  // namespace qvsearch
