/*
 * Tests CollectionQuery, a search cell with four criteria (name, owner's name, creation date,
 * modified date), each with an on flag, a comparison word and a target. The first fixture builds
 * cells from XML on a test framework and checks reading, writing back, the setters, the saved flag
 * and the refused inputs, without a database. The second fixture is parametrised by
 * QVSEARCH_INSTANTIATE_DATABASE_TEST and seeds types, collections and versions in SetUp. It then
 * checks the clause text per database kind, the row condition, the keys both select, and storage
 * through Save with its audit rows. Date targets are local wall-clock values with a bias in
 * minutes, where UTC = local + bias.
 */
#include <gtest/gtest.h>

#include "cells/CollectionQuery.h"
#include "qvsearch/Error.h"
#include "support/CellDatabaseTest.h"
#include "support/ErrorExpectation.h"
#include "util/DateUtils.h"

namespace qvsearch {
namespace {

using test::At;
using test::CellDatabaseTest;
using test::ExpectError;
using test::MakeDate;
using test::MakeSite;
using test::TestFramework;
using test::Xml;
using test::XmlText;

// Every attribute appears in the order the cell writes them, so writing this element back must
// reproduce the literal exactly. It mixes criteria that are on and off, an empty modified target
// with no bias attribute, and a creation target at UTC+1 (bias -60). The capital O of the
// OwnersName attributes is the spelling the cell reads and writes.
const char* const kFullXml =
    "<collectionQuery isNameSearch=\"true\" nameComparison=\"contains\" nameTarget=\"Abc\""
    " isOwnersNameSearch=\"false\" OwnersNameComparison=\"starts with\" OwnersNameTarget=\"Sm\""
    " isCreationDateSearch=\"true\" creationDateComparison=\"is\""
    " creationDateTarget=\"2024-03-05 10:30:00\" creationTimeZoneBias=\"-60\""
    " isModifiedDateSearch=\"false\" modifiedDateComparison=\"is after\""
    " modifiedDateTarget=\"\"/>";

// The document is local and dies when this returns; the DataArg only borrows the element for the
// Create call, so the cell must keep its own copies of what it read.
std::shared_ptr<CollectionQuery> FromXml(const test::CellSite& site, const char* text) {
    const auto document = Xml(text);
    return CollectionQuery::Create(DataArg(document->document_element()), site.framework,
                                   site.cell);
}

// The cell appends its element under a scratch parent "p" with the "storage" kind; only that first
// child is returned, so the text is the cell's own element alone.
QString WrittenXml(CollectionQuery& cell) {
    pugi::xml_document document;
    cell.XMLAppendData(document.append_child("p"), QStringLiteral("storage"));
    return XmlText(document.document_element().first_child());
}

class CollectionQueryXmlTest : public testing::Test {
protected:
    // These tests touch no SQL; the framework counts the date objects it makes (datesMade), which
    // the lazy-slot test relies on.
    test::CellSite site = MakeSite(std::make_shared<TestFramework>(nullptr), 12, 7);
};

// A cell freshly read from XML counts as saved, and the round trip checks both the getters and the
// exact written text.
TEST_F(CollectionQueryXmlTest, WritesItsCriteriaInAttributeOrder) {
    const auto cell = FromXml(site, kFullXml);
    EXPECT_TRUE(cell->Saved());
    EXPECT_TRUE(cell->IsNameSearch());
    EXPECT_EQ(cell->OwnersNameComparison(), "starts with");
    EXPECT_EQ(cell->OwnersNameTarget(), "Sm");
    EXPECT_EQ(cell->CreationDateTarget()->Value(), At(2024, 3, 5, 10, 30));
    EXPECT_EQ(cell->CreationDateTarget()->Bias(), -60);
    EXPECT_TRUE(IsZeroDate(cell->ModifiedDateTarget()->Value()));
    EXPECT_EQ(WrittenXml(*cell), kFullXml);
}

// An empty target and an unparsable one both read as the zero date with bias 0, and an unreadable
// bias is not refused here because there is no date to apply it to. Contrast this with
// ConversionErrorsLeaveTheCellUnchanged, where a real date with bias "east" is refused.
TEST_F(CollectionQueryXmlTest, NoDateIsAnEmptyTargetWithoutBias) {
    const auto cell = FromXml(site,
                              "<collectionQuery creationDateTarget=\"\""
                              " modifiedDateTarget=\"not a date\" modifiedTimeZoneBias=\"x\"/>");
    EXPECT_TRUE(IsZeroDate(cell->CreationDateTarget()->Value()));
    EXPECT_EQ(cell->CreationDateTarget()->Bias(), 0);
    EXPECT_TRUE(IsZeroDate(cell->ModifiedDateTarget()->Value()));
    EXPECT_EQ(cell->ModifiedDateTarget()->Bias(), 0);
    const QString written = WrittenXml(*cell);
    // The attribute that follows the empty creation target is the next criterion's flag, which
    // shows that no creationTimeZoneBias was written in between.
    EXPECT_TRUE(written.contains("creationDateTarget=\"\" isModifiedDateSearch"))
        << written.toStdString();
    EXPECT_FALSE(written.contains("TimeZoneBias")) << written.toStdString();

    // Reading the written text and writing it again gives the same text, so the no-date form is
    // stable.
    const auto again = FromXml(site, written.toUtf8().constData());
    EXPECT_EQ(WrittenXml(*again), written);
}

// With no bias attribute, the bias comes from CurrentTimeZoneBias() at read time, while the value
// stays as written. The expected value is taken from the same function, so the test holds in any
// machine zone.
TEST_F(CollectionQueryXmlTest, DateWithoutBiasTakesTheMachinesBias) {
    const auto cell =
        FromXml(site, "<collectionQuery modifiedDateTarget=\"2024-07-01 08:00:00\"/>");
    EXPECT_EQ(cell->ModifiedDateTarget()->Value(), At(2024, 7, 1, 8));
    EXPECT_EQ(cell->ModifiedDateTarget()->Bias(), CurrentTimeZoneBias());
}

// With no date attribute at all, the slot is filled on first use: the first getter call makes
// exactly one date object through the framework, and later calls return that same object without
// making another.
TEST_F(CollectionQueryXmlTest, AbsentDateOnInitializeEmptiesTheSlot) {
    const auto cell = FromXml(site, "<collectionQuery/>");
    const int made = site.framework->datesMade;
    const std::shared_ptr<IQVDate> date = cell->CreationDateTarget();
    EXPECT_EQ(site.framework->datesMade, made + 1);
    EXPECT_EQ(cell->CreationDateTarget(), date) << "the slot keeps the object it made";
    EXPECT_EQ(site.framework->datesMade, made + 1);
}

// The "xml" kind goes through the setters, so the rules of the setters apply to it as well. Equal
// values keep the saved flag, absent attributes keep the current values, and a different bias
// alone counts as a change.
TEST_F(CollectionQueryXmlTest, XmlKindAppliesThroughTheSetters) {
    const auto cell = FromXml(site, kFullXml);
    const std::shared_ptr<IQVDate> own = cell->CreationDateTarget();

    cell->SetData("xml", DataArg(Xml(kFullXml)->document_element()));
    EXPECT_TRUE(cell->Saved()) << "equal values change nothing";

    // An element without date attributes leaves both dates as they are.
    cell->SetData("xml", DataArg(Xml("<collectionQuery nameTarget=\"Abc\"/>")->document_element()));
    EXPECT_TRUE(cell->Saved());
    EXPECT_EQ(cell->CreationDateTarget()->Value(), At(2024, 3, 5, 10, 30));

    // The value is the same as in kFullXml; only the bias differs, 300 instead of -60.
    cell->SetData("xml", DataArg(Xml("<collectionQuery creationDateTarget=\"2024-03-05 10:30:00\""
                                     " creationTimeZoneBias=\"300\"/>")
                                     ->document_element()));
    EXPECT_FALSE(cell->Saved()) << "a different bias is a change";
    // The setter writes value and bias into the date object the cell already holds instead of
    // swapping in a new one, so a reference taken earlier sees the change.
    EXPECT_EQ(cell->CreationDateTarget(), own) << "the setter copies into the own object";
    EXPECT_EQ(own->Bias(), 300);
    EXPECT_EQ(own->Value(), At(2024, 3, 5, 10, 30));
}

// Each setter compares the new value with the current one and clears the saved flag only when they
// differ. The first three calls repeat the values of kFullXml, so the cell stays saved.
TEST_F(CollectionQueryXmlTest, SettersClearTheSavedFlagOnlyOnRealChanges) {
    const auto cell = FromXml(site, kFullXml);
    cell->SetNameTarget(QStringLiteral("Abc"));
    cell->SetIsOwnersNameSearch(false);
    cell->SetCreationDateTarget(MakeDate(At(2024, 3, 5, 10, 30), -60));
    EXPECT_TRUE(cell->Saved());
    cell->SetNameTarget(QStringLiteral("abc"));
    EXPECT_FALSE(cell->Saved()) << "texts compare case-sensitively";

    // SaveCompleted puts the flag back to saved, so the next check sees only the effect of the
    // next setter.
    cell->SaveCompleted(QVariant());
    const auto given = MakeDate(At(2024, 3, 6), -60);
    cell->SetCreationDateTarget(given);
    EXPECT_FALSE(cell->Saved());
    // The cell copied the given date rather than keeping the pointer; the bias change below proves
    // that later edits of the argument do not reach the cell.
    EXPECT_NE(cell->CreationDateTarget(), given);
    given->SetBias(0);
    EXPECT_EQ(cell->CreationDateTarget()->Bias(), -60) << "the given object is not kept";

    // A caller that changes the own object directly changes the cell without clearing the flag.
    cell->SaveCompleted(QVariant());
    cell->ModifiedDateTarget()->SetValue(At(2024, 1, 1));
    EXPECT_TRUE(cell->Saved());
}

// Each refused input carries a valid change (nameTarget="changed") next to the bad attribute. The
// text and the flag compared at the end prove that the conversion is checked for the whole element
// before any setter applies, for both the "xml" and "initialize" kinds.
TEST_F(CollectionQueryXmlTest, ConversionErrorsLeaveTheCellUnchanged) {
    const auto cell = FromXml(site, kFullXml);
    const QString before = WrittenXml(*cell);
    ExpectError(
        [&] {
            // "maybe" is not an XML boolean; the error names XMLBoolean as its source.
            cell->SetData("xml", DataArg(Xml("<collectionQuery nameTarget=\"changed\""
                                             " isOwnersNameSearch=\"maybe\"/>")
                                             ->document_element()));
        },
        {.number = Error::kTypeMismatch, .source = "XMLBoolean"});
    ExpectError(
        [&] {
            // A real date with a non-numeric bias is a type mismatch, unlike the unparsable date
            // of NoDateIsAnEmptyTargetWithoutBias.
            cell->SetData("xml", DataArg(Xml("<collectionQuery nameTarget=\"changed\""
                                             " modifiedDateTarget=\"2024-01-01 00:00:00\""
                                             " modifiedTimeZoneBias=\"east\"/>")
                                             ->document_element()));
        },
        {.number = Error::kTypeMismatch});
    ExpectError(
        [&] {
            // "2x" is refused as a boolean, so the "initialize" kind converts as strictly as
            // "xml".
            cell->SetData(
                "initialize",
                DataArg(Xml("<collectionQuery nameTarget=\"changed\" isNameSearch=\"2x\"/>")
                            ->document_element()));
        },
        {.number = Error::kTypeMismatch, .source = "XMLBoolean"});
    EXPECT_EQ(WrittenXml(*cell), before);
    EXPECT_TRUE(cell->Saved());
}

// Nothing given, whether an empty DataArg or a null node for Save, is kMissingObject in each of
// the three entry points, and the refused calls leave the flag untouched.
TEST_F(CollectionQueryXmlTest, NothingIsAMissingObject) {
    ExpectError([&] { CollectionQuery::Create(DataArg(), site.framework, site.cell); },
                {.number = Error::kMissingObject});
    const auto cell = FromXml(site, kFullXml);
    ExpectError([&] { cell->SetData("xml", DataArg()); }, {.number = Error::kMissingObject});
    ExpectError([&] { cell->Save(pugi::xml_node(), QVariant()); },
                {.number = Error::kMissingObject});
    EXPECT_TRUE(cell->Saved());
}

// ---------------------------------------------------------------------------------------------
// Clauses and storage on the real database.

class CollectionQueryDbTest : public CellDatabaseTest {
protected:
    // This key becomes the framework's owner collection type; the owner clause below tests
    // collection_type_key = 50 with it.
    static constexpr int32_t kPersonType = 50;
    static constexpr int32_t kExperimentType = 10;

    // The last argument of AddCollection is the owner key: person Smith and experiments 11 and 14
    // share 101, O'Hara and 12 and 15 share 102, and Müller and 13 and 15 share 103. The names
    // test quotes, LIKE wildcards, a backslash, non-ASCII case folding and SQL-looking text.
    void SetUp() override {
        CellDatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        framework->ownerCollectionTypeKey = kPersonType;
        data->AddType(kPersonType, "Person");
        data->AddCollection(51, kPersonType, "Smith", 101);
        data->AddCollection(52, kPersonType, "O'Hara", 102);
        data->AddCollection(53, kPersonType, QString::fromUtf8("Müller"), 103);
        data->AddType(kExperimentType, "Experiment");
        data->AddCollection(11, kExperimentType, "Alpha Test", 101);
        data->AddCollection(12, kExperimentType, "beta", 102);
        data->AddCollection(13, kExperimentType, QString::fromUtf8("Ärger 50%_done"), 103);
        data->AddCollection(14, kExperimentType, "O'Brien; DROP TABLE eln_users --", 101);
        data->AddCollection(15, kExperimentType, "a\\b", 102);
        // First versions (creation), UTC.
        data->AddVersion(1, 11, At(2024, 3, 4, 23, 30));
        data->AddVersion(2, 12, At(2024, 3, 5, 0, 30));
        data->AddVersion(3, 13, At(2024, 3, 5, 23, 30));
        data->AddVersion(4, 14, At(2024, 3, 6, 5, 30));
        data->AddVersion(5, 15, At(2024, 3, 1, 12));
        // Later versions: 11 modified on the 10th, then a state transition on the 12th that
        // is not a modification.
        data->AddVersion(6, 11, At(2024, 3, 10, 12));
        // The extra argument 1 marks version 7 as the state transition named above, so it does not
        // count as a modification.
        data->AddVersion(7, 11, At(2024, 3, 12, 12), 1);
    }

    std::shared_ptr<CollectionQuery> Cell(const QString& xml) {
        const auto document = Xml(xml);
        return CollectionQuery::Create(DataArg(document->document_element()), framework, site.cell);
    }

    // The clause starts as "unset", so a test can tell an empty result written by SetClause from
    // an out-parameter that was left untouched.
    QString Clause(CollectionQuery& cell) {
        auto command = Db().NewCommand();
        QString clause = QStringLiteral("unset");
        cell.SetClause(*command, clause);
        return clause;
    }

    // The condition on the searched row and the collections it selects there.
    static QString Row(CollectionQuery& cell) { return cell.RowCondition(kRow); }
    // The row condition runs against the QVV_collections view and selects its section_set_key, the
    // key the clause also yields.
    std::set<int32_t> RowKeys(CollectionQuery& cell) {
        return data->Keys(QStringLiteral("SELECT section_set_key FROM ") + kRow +
                          QStringLiteral(" WHERE ") + Row(cell));
    }
    inline static const QString kRow = QStringLiteral("QVV_collections");

    // The expected texts are built with the same database helpers the cell uses, so they hold on
    // each backend. The name pattern goes through SqlLiteral with true, and the owner's exact name
    // with false.
    QString L() const { return Db().LowerCaseFunction(); }
    QString P(const QString& pattern) const { return Db().SqlLiteral(pattern, true); }
    QString T(const QString& text) const { return Db().SqlLiteral(text, false); }
};

// kFullXml already has the owner and modified criteria off; with name and creation turned off as
// well, both texts are the null QString.
TEST_P(CollectionQueryDbTest, NoCriterionGivesTheEmptyText) {
    const auto cell =
        Cell(QString::fromLatin1(kFullXml)
                 .replace("isNameSearch=\"true\"", "isNameSearch=\"false\"")
                 .replace("isCreationDateSearch=\"true\"", "isCreationDateSearch=\"false\""));
    EXPECT_EQ(Clause(*cell), QString());
    EXPECT_EQ(Row(*cell), QString());
}

// Kind 1 (set operators) writes one SELECT per criterion joined by INTERSECT; the other kind ANDs
// the conditions on one SELECT and wraps date facts in section_set_key IN (...). Worked example
// for the created case: 'is' 2024-03-05 23:59 at bias -60 means the local day 03-05, which is UTC
// [03-04 23:00, 03-05 23:00). For the modified case, 'is before' 2024-03-10 at bias 300 means
// earlier than 03-10 00:00 + 300 min, that is 05:00 UTC.
TEST_P(CollectionQueryDbTest, ClauseTextsFollowTheDatabaseKind) {
    const bool kind1 = Kind() == 1;
    const QString select = "SELECT section_set_key FROM ELN_collections WHERE ";
    const QString name = L() + "(ELN_collections.name) LIKE " + P("%test%");
    const QString owner =
        "owner_key IN (SELECT owner_key FROM ELN_collections WHERE "
        "collection_type_key = 50 AND " +
        L() + "(name) LIKE " + T("smith") + ")";
    const QString created = "SELECT collection_key FROM QV_collection_facts WHERE created >= " +
                            Lit(At(2024, 3, 4, 23)) + " AND created < " + Lit(At(2024, 3, 5, 23));
    const QString modified = "SELECT collection_key FROM QV_collection_facts WHERE modified < " +
                             Lit(At(2024, 3, 10, 5));
    const QString nameXml = "isNameSearch='true' nameComparison='contains' nameTarget='TeSt'";
    const QString ownerXml =
        "isOwnersNameSearch='true' OwnersNameComparison='is' OwnersNameTarget='SMITH'";
    const QString createdXml =
        "isCreationDateSearch='true' creationDateComparison='is'"
        " creationDateTarget='2024-03-05 23:59:00' creationTimeZoneBias='-60'";
    const QString modifiedXml =
        "isModifiedDateSearch='true' modifiedDateComparison='is before'"
        " modifiedDateTarget='2024-03-10 00:00:00' modifiedTimeZoneBias='300'";

    // On the searched row the criteria are the same on every kind.
    const QString rowName = L() + "(QVV_collections.name) LIKE " + P("%test%");
    const QString rowOwner = "QVV_collections." + owner;
    const auto rowKeyIn = [](const QString& keys) {
        return "QVV_collections.section_set_key IN (" + keys + ")";
    };

    struct Case {
        QString attributes;
        QString expected;
        QString row;
    };
    const std::vector<Case> cases = {
        {nameXml, select + name, rowName},
        {nameXml + " " + ownerXml,
         kind1 ? select + name + " INTERSECT " + select + owner : select + name + " AND " + owner,
         rowName + " AND " + rowOwner},
        {createdXml, created, rowKeyIn(created)},
        {nameXml + " " + modifiedXml,
         kind1 ? select + name + " INTERSECT " + modified
               : select + name + " AND section_set_key IN (" + modified + ")",
         rowName + " AND " + rowKeyIn(modified)},
        {createdXml + " " + modifiedXml,
         kind1 ? created + " INTERSECT " + modified
               : select + "section_set_key IN (" + created + ") AND section_set_key IN (" +
                     modified + ")",
         rowKeyIn(created) + " AND " + rowKeyIn(modified)},
    };
    // Each case also runs both texts on the database, so a clause that looks right but is not
    // valid SQL fails here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        const auto cell = Cell("<collectionQuery " + c.attributes + "/>");
        const QString clause = Clause(*cell);
        EXPECT_EQ(clause, c.expected);
        EXPECT_NO_THROW(data->Keys(clause));
        EXPECT_EQ(Row(*cell), c.row);
        EXPECT_NO_THROW(RowKeys(*cell));
    }
}

// Worked expectations: 'contains TEST' finds only "Alpha Test", because matching ignores case.
// 'ärger' finds "Ärger" only with Unicode folding. '50%_d' finds only 13, so % and _ match
// literally. 'is A\B' finds "a\b" with the backslash taken literally.
TEST_P(CollectionQueryDbTest, ClausesFindTheMatchingCollections) {
    struct Case {
        const char* attributes;
        std::set<int32_t> keys;
    };
    const std::vector<Case> cases = {
        {"isNameSearch='true' nameComparison='contains' nameTarget='TEST'", {11}},
        {"isNameSearch='true' nameComparison='is' nameTarget='BETA'", {12}},
        {"isNameSearch='true' nameComparison='starts with' nameTarget='ärger'", {13}},
        {"isNameSearch='true' nameComparison='ends with' nameTarget=' --'", {14}},
        {"isNameSearch='true' nameComparison='contains' nameTarget='50%_d'", {13}},
        {"isNameSearch='true' nameComparison='is' nameTarget=\"o'brien; drop table eln_users --\"",
         {14}},
        {"isNameSearch='true' nameComparison='is' nameTarget='A\\B'", {15}},
        // Owners are the collections of the owner type named by last name.
        {"isOwnersNameSearch='true' OwnersNameComparison='is' OwnersNameTarget='smith'",
         {11, 14, 51}},
        {"isOwnersNameSearch='true' OwnersNameComparison='starts with' "
         "OwnersNameTarget=\"O'H\"",
         {12, 15, 52}},
        {"isOwnersNameSearch='true' OwnersNameComparison='ends with' OwnersNameTarget='ÜLLER'",
         {13, 53}},
        // The local day 2024-03-05 at UTC+1 is [03-04 23:00, 03-05 23:00) UTC.
        {"isCreationDateSearch='true' creationDateComparison='is'"
         " creationDateTarget='2024-03-05 00:00:00' creationTimeZoneBias='-60'",
         {11, 12}},
        // At UTC-5 it is [03-05 05:00, 03-06 05:00) UTC.
        {"isCreationDateSearch='true' creationDateComparison='is'"
         " creationDateTarget='2024-03-05 18:00:00' creationTimeZoneBias='300'",
         {13}},
        {"isCreationDateSearch='true' creationDateComparison='is before'"
         " creationDateTarget='2024-03-05 12:00:00' creationTimeZoneBias='0'",
         {11, 15}},
        {"isCreationDateSearch='true' creationDateComparison='is after'"
         " creationDateTarget='2024-03-05 12:00:00' creationTimeZoneBias='0'",
         {14}},
        // The transition on the 12th is no modification.
        {"isModifiedDateSearch='true' modifiedDateComparison='is'"
         " modifiedDateTarget='2024-03-10 00:00:00' modifiedTimeZoneBias='0'",
         {11}},
        {"isModifiedDateSearch='true' modifiedDateComparison='is after'"
         " modifiedDateTarget='2024-03-10 00:00:00' modifiedTimeZoneBias='0'",
         {}},
        {"isNameSearch='true' nameComparison='contains' nameTarget='e'"
         " isOwnersNameSearch='true' OwnersNameComparison='is' OwnersNameTarget='smith'"
         " isCreationDateSearch='true' creationDateComparison='is'"
         " creationDateTarget='2024-03-05 00:00:00' creationTimeZoneBias='-60'",
         {11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto cell = Cell(QStringLiteral("<collectionQuery ") +
                               QString::fromUtf8(c.attributes) + QStringLiteral("/>"));
        EXPECT_EQ(data->Keys(Clause(*cell)), c.keys);
        // None of them is a collection type, so the searched row finds them all.
        EXPECT_EQ(RowKeys(*cell), c.keys);
    }
    // The count query fails if eln_users is gone, so its single row shows that the DROP TABLE
    // target was never run as SQL.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM eln_users").Rows().size(), 1u) << "eln_users survives";
}

// An active criterion with a word outside its comparison set is refused with kObjectError, by the
// clause and by the row condition alike. The words tried are 'like', the empty word, 'contains'
// for a date, and 'Is', which shows that words compare case-sensitively.
TEST_P(CollectionQueryDbTest, UnknownComparisonOfAnActiveCriterionIsRefused) {
    const std::vector<const char*> cases = {
        "isNameSearch='true' nameComparison='like' nameTarget='x'",
        "isOwnersNameSearch='true' OwnersNameComparison='' OwnersNameTarget='x'",
        "isCreationDateSearch='true' creationDateComparison='contains'"
        " creationDateTarget='2024-03-05 00:00:00' creationTimeZoneBias='0'",
        "isModifiedDateSearch='true' modifiedDateComparison='Is'"
        " modifiedDateTarget='2024-03-05 00:00:00' modifiedTimeZoneBias='0'",
    };
    for (const char* attributes : cases) {
        SCOPED_TRACE(attributes);
        const auto cell = Cell(QStringLiteral("<collectionQuery ") + QString::fromUtf8(attributes) +
                               QStringLiteral("/>"));
        ExpectError([&] { Clause(*cell); }, {.number = Error::kObjectError});
        ExpectError([&] { Row(*cell); }, {.number = Error::kObjectError});
    }
    // Switched off, the word is kept and written back without complaint.
    const auto off = Cell("<collectionQuery isNameSearch='false' nameComparison='like'/>");
    EXPECT_EQ(Clause(*off), QString());
    EXPECT_EQ(Row(*off), QString());
    EXPECT_TRUE(WrittenXml(*off).contains("nameComparison=\"like\""));
}

// A cell made from an empty recordset gets the defaults: comparisons "is" and every criterion off.
// Save first counts the rows for the keys and then inserts, because none exists yet. The expected
// SQL text shows that empty targets are written as a literal NULL instead of a parameter, so the
// INSERT binds 13 of its 16 columns.
TEST_P(CollectionQueryDbTest, SaveInsertsThenUpdatesTheRowAndTheAuditKeepsVersions) {
    auto empty = Db().OpenParameterRecordset(
        "SELECT * FROM ELN_collection_queries WHERE section_key = 12 AND field_key = 7", {});
    const auto cell = CollectionQuery::Create(DataArg(empty), framework, site.cell);
    EXPECT_EQ(cell->NameComparison(), "is");
    EXPECT_FALSE(cell->IsNameSearch());

    const auto first =
        Xml("<collectionQuery isNameSearch='true' nameComparison='contains' nameTarget='Abc'"
            " isOwnersNameSearch='false' OwnersNameComparison='is' OwnersNameTarget=''"
            " isCreationDateSearch='true' creationDateComparison='is'"
            " creationDateTarget='2024-03-05 10:00:00' creationTimeZoneBias='-60'"
            " isModifiedDateSearch='false' modifiedDateComparison='is' modifiedDateTarget=''/>");
    Recorder().Clear();
    const int32_t action1 = InAction([&] { cell->Save(first->document_element(), QVariant()); });
    EXPECT_TRUE(cell->Saved());
    EXPECT_EQ(site.cell->acceptedCells, 1);
    ASSERT_EQ(Recorder().statements.size(), 2);
    EXPECT_EQ(Recorder().statements[0],
              "SELECT COUNT(1) FROM ELN_collection_queries WHERE section_key = " + Marker(":sKey") +
                  " AND field_key = " + Marker(":fKey"));
    EXPECT_EQ(Recorder().statements[1],
              "INSERT INTO ELN_collection_queries(is_name_search, name_comparison, name_target, "
              "is_owners_name_search, owners_name_comparison, owners_name_target, "
              "is_creation_date_search, creation_date_comparison, creation_date_target, "
              "creation_target_time_zone_bias, is_modified_date_search, "
              "modified_date_comparison, modified_date_target, modified_target_time_zone_bias, "
              "section_key, field_key) VALUES(" +
                  Marker(":isNameSearch") + ", " + Marker(":nameComparison") + ", " +
                  Marker(":nameTarget") + ", " + Marker(":isOwnersNameSearch") + ", " +
                  Marker(":ownersNameComparison") + ", NULL, " + Marker(":isCreationDateSearch") +
                  ", " + Marker(":creationDateComparison") + ", " + Marker(":creationDateTarget") +
                  ", " + Marker(":creationTargetTimeZoneBias") + ", " +
                  Marker(":isModifiedDateSearch") + ", " + Marker(":modifiedDateComparison") +
                  ", NULL, NULL, " + Marker(":sKey") + ", " + Marker(":fKey") + " )");
    const Params& params = Recorder().parameters[1];
    ASSERT_EQ(params.size(), 13u);
    EXPECT_EQ(params[0].first, ":isNameSearch");
    EXPECT_EQ(params[0].second, QVariant(1));
    EXPECT_EQ(params[7].first, ":creationDateTarget");
    // The local 10:00 at bias -60 is stored as 10:00 - 60 min = 09:00 UTC.
    EXPECT_EQ(params[7].second.toDateTime(), At(2024, 3, 5, 9)) << "local + bias = UTC";
    EXPECT_EQ(params[8].first, ":creationTargetTimeZoneBias");
    EXPECT_EQ(params[8].second.toInt(), -60);
    // Indices 11 and 12 are the last two parameters, :sKey and :fKey, with the site's section 12
    // and field 7.
    EXPECT_EQ(params[11].second.toInt(), 12);
    EXPECT_EQ(params[12].second.toInt(), 7);

    // A change updates the same row.
    const auto second = Xml(
        "<collectionQuery nameTarget='Xyz' creationDateTarget='' modifiedDateTarget='2024-01-02 "
        "03:04:05' modifiedTimeZoneBias='300'/>");
    Recorder().Clear();
    const int32_t action2 = InAction([&] { cell->Save(second->document_element(), QVariant()); });
    ASSERT_EQ(Recorder().statements.size(), 2);
    EXPECT_EQ(
        Recorder().statements[1],
        "UPDATE ELN_collection_queries SET is_name_search = " + Marker(":isNameSearch") +
            ", name_comparison = " + Marker(":nameComparison") + ", name_target = " +
            Marker(":nameTarget") + ", is_owners_name_search = " + Marker(":isOwnersNameSearch") +
            ", owners_name_comparison = " + Marker(":ownersNameComparison") +
            ", owners_name_target = NULL, is_creation_date_search = " +
            Marker(":isCreationDateSearch") +
            ", creation_date_comparison = " + Marker(":creationDateComparison") +
            ", creation_date_target = NULL, creation_target_time_zone_bias = NULL"
            ", is_modified_date_search = " +
            Marker(":isModifiedDateSearch") +
            ", modified_date_comparison = " + Marker(":modifiedDateComparison") +
            ", modified_date_target = " + Marker(":modifiedDateTarget") +
            ", modified_target_time_zone_bias = " + Marker(":modifiedTargetTimeZoneBias") +
            " WHERE section_key = " + Marker(":sKey") + " AND field_key = " + Marker(":fKey"));

    const host::SqlResult row = Rows(
        "SELECT name_target, owners_name_target, creation_date_target, "
        "creation_target_time_zone_bias, modified_date_target, modified_target_time_zone_bias, "
        "is_name_search FROM eln_collection_queries WHERE section_key = 12 AND field_key = 7");
    ASSERT_EQ(row.Rows().size(), 1u);
    EXPECT_EQ(row.Rows()[0][0].toString(), "Xyz");
    EXPECT_TRUE(row.Rows()[0][1].isNull()) << "an empty target is stored as NULL";
    EXPECT_TRUE(row.Rows()[0][2].isNull());
    EXPECT_TRUE(row.Rows()[0][3].isNull());
    EXPECT_EQ(row.Rows()[0][4].toDateTime(), At(2024, 1, 2, 8, 4, 5));
    EXPECT_EQ(row.Rows()[0][5].toInt(), 300);
    EXPECT_EQ(row.Rows()[0][6].toInt(), 1);

    // The audit table gains one row per write, keyed by the action InAction opened around each
    // Save, and it keeps the UTC value that was written.
    const host::SqlResult audit = Rows(
        "SELECT action_key, name_target, creation_date_target FROM qva_collection_queries"
        " WHERE section_key = 12 AND field_key = 7 ORDER BY action_key");
    ASSERT_EQ(audit.Rows().size(), 2u);
    EXPECT_EQ(audit.Rows()[0][0].toInt(), action1);
    EXPECT_EQ(audit.Rows()[0][1].toString(), "Abc");
    EXPECT_EQ(audit.Rows()[0][2].toDateTime(), At(2024, 3, 5, 9));
    EXPECT_EQ(audit.Rows()[1][0].toInt(), action2);
    EXPECT_EQ(audit.Rows()[1][1].toString(), "Xyz");

    // The stored row reads back as the cell wrote it; the empty target as the empty text.
    auto stored = Db().OpenParameterRecordset(
        "SELECT * FROM ELN_collection_queries WHERE section_key = 12 AND field_key = 7", {});
    const auto reloaded = CollectionQuery::Create(DataArg(stored), framework, site.cell);
    EXPECT_EQ(WrittenXml(*reloaded), WrittenXml(*cell));
    EXPECT_EQ(reloaded->OwnersNameTarget(), QString());
    EXPECT_EQ(reloaded->ModifiedDateTarget()->Value(), At(2024, 1, 2, 3, 4, 5));

    // The same XML again runs no statement.
    Recorder().Clear();
    cell->Save(second->document_element(), QVariant());
    EXPECT_TRUE(Recorder().statements.isEmpty());
}

// Here the row is written directly with no bias. The stored time reads back unshifted as 09:00 and
// takes the machine's bias, while NULL texts and dates read as empty text and zero date, and the
// loaded cell counts as saved.
TEST_P(CollectionQueryDbTest, StoredDateWithoutBiasReadsUnchangedWithTheMachinesBias) {
    InAction([&] {
        Db().Execute(
            "INSERT INTO eln_collection_queries(section_key, field_key, is_name_search, "
            "name_comparison, is_owners_name_search, is_creation_date_search, "
            "creation_date_target, is_modified_date_search) VALUES(12, 7, 0, 'is', 0, 1, "
            ":date, 0)",
            {{":date", At(2024, 3, 5, 9)}});
    });
    auto stored = Db().OpenParameterRecordset(
        "SELECT * FROM ELN_collection_queries WHERE section_key = 12 AND field_key = 7", {});
    const auto cell = CollectionQuery::Create(DataArg(stored), framework, site.cell);
    EXPECT_EQ(cell->CreationDateTarget()->Value(), At(2024, 3, 5, 9));
    EXPECT_EQ(cell->CreationDateTarget()->Bias(), CurrentTimeZoneBias());
    EXPECT_EQ(cell->OwnersNameComparison(), QString()) << "NULL text reads as the empty text";
    EXPECT_TRUE(IsZeroDate(cell->ModifiedDateTarget()->Value()));
    EXPECT_TRUE(cell->Saved());
}

// Each text is saved as name target and owners target, read back, and found again by its own name
// clause; the clause's result of only the new key shows exact matching after escaping. The owner
// criterion stays off, so its odd comparison word is stored but never checked.
TEST_P(CollectionQueryDbTest, AwkwardTextsSurviveStorageAndClauses) {
    const std::vector<QString> texts = {
        "O'Brien",
        "50%_done",
        "back\\slash",
        "semi;colon -- x",
        QString::fromUtf8("Ärger ñ 日本"),
        "'); DELETE FROM eln_collections; --",
    };
    int32_t key = 70;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        data->AddCollection(++key, kExperimentType, text, 101);
        pugi::xml_document document;
        pugi::xml_node element = document.append_child("collectionQuery");
        element.append_attribute("isNameSearch") = "true";
        element.append_attribute("nameComparison") = "is";
        element.append_attribute("nameTarget") = text.toUtf8().constData();
        element.append_attribute("OwnersNameTarget") = text.toUtf8().constData();
        // Comparison words are short (32 characters at most) but just as awkward.
        const QString word = text.left(12);
        element.append_attribute("OwnersNameComparison") = word.toUtf8().constData();

        auto empty = Db().OpenParameterRecordset(
            "SELECT * FROM ELN_collection_queries WHERE section_key = 12 AND field_key = 7", {});
        const auto cell = CollectionQuery::Create(DataArg(empty), framework, site.cell);
        InAction([&] { cell->Save(element, QVariant()); });
        const host::SqlResult row = Rows(
            "SELECT name_target, owners_name_target, owners_name_comparison"
            " FROM eln_collection_queries WHERE section_key = 12 AND field_key = 7");
        ASSERT_EQ(row.Rows().size(), 1u);
        EXPECT_EQ(row.Rows()[0][0].toString(), text);
        EXPECT_EQ(row.Rows()[0][1].toString(), text);
        EXPECT_EQ(row.Rows()[0][2].toString(), word);

        auto stored = Db().OpenParameterRecordset(
            "SELECT * FROM ELN_collection_queries WHERE section_key = 12 AND field_key = 7", {});
        const auto reloaded = CollectionQuery::Create(DataArg(stored), framework, site.cell);
        EXPECT_EQ(reloaded->NameTarget(), text);

        EXPECT_EQ(data->Keys(Clause(*reloaded)), std::set<int32_t>{key});
        // The query row is removed so that the next iteration's Create starts from an empty
        // recordset and inserts again.
        InAction([&] { Db().Execute("DELETE FROM eln_collection_queries"); });
    }
    // Keys returns the single COUNT value as a set; 10 plus one per text shows that the
    // DELETE-looking text removed no collection.
    EXPECT_EQ(data->Keys("SELECT COUNT(*) FROM eln_collections"),
              std::set<int32_t>{static_cast<int32_t>(10 + texts.size())});
}

// A failed Save leaves the cell unsaved and writes no row, so the same element can be saved again
// once an action is open.
TEST_P(CollectionQueryDbTest, FailedSaveStaysUnsavedAndCanBeRetried) {
    auto empty = Db().OpenParameterRecordset(
        "SELECT * FROM ELN_collection_queries WHERE section_key = 12 AND field_key = 7", {});
    const auto cell = CollectionQuery::Create(DataArg(empty), framework, site.cell);
    const auto element = Xml("<collectionQuery isNameSearch='true' nameTarget='x'/>");
    // Outside an action the audit trigger refuses the write.
    EXPECT_THROW(cell->Save(element->document_element(), QVariant()), Error);
    EXPECT_FALSE(cell->Saved());
    EXPECT_TRUE(Rows("SELECT * FROM eln_collection_queries").Rows().empty());
    InAction([&] { cell->Save(element->document_element(), QVariant()); });
    EXPECT_TRUE(cell->Saved());
    EXPECT_EQ(Rows("SELECT * FROM eln_collection_queries").Rows().size(), 1u);
}

// Runs every TEST_P of the fixture once per parameter the macro supplies; Kind() reads the
// database kind from that parameter.
QVSEARCH_INSTANTIATE_DATABASE_TEST(CollectionQueryDbTest);

}  // namespace
}  // namespace qvsearch
