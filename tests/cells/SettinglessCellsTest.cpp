/*
 * Tests three cells that have no settings of their own. JoinType holds a single join value that is
 * read, written and saved as XML. UnannotatedQuery builds a fixed clause over the versions table.
 * CTypeDomainCell builds its clause from the collection type domain configured on its field. The
 * database tests seed three types, their collections and versions. They also rebuild a
 * CTypeDomainField on the site whenever a domain cell is needed.
 */
#include <gtest/gtest.h>

#include "cells/CTypeDomainCell.h"
#include "cells/JoinType.h"
#include "cells/UnannotatedQuery.h"
#include "fields/CTypeDomainField.h"
#include "fields/StateQueryField.h"
#include "qvsearch/Error.h"
#include "support/CellDatabaseTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch {
namespace {

using test::At;
using test::CellDatabaseTest;
using test::MakeSite;
using test::TestFramework;
using test::Xml;
using test::XmlText;

// Unlike the XML helper in the collection type query tests, this returns the text with its <p>
// wrapper included.
QString Written(QueryCell& cell) {
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("p");
    cell.XMLAppendData(parent, QStringLiteral("storage"));
    return XmlText(parent);
}

// ---------------------------------------------------------------------------------------------
// Join type: one value, no SQL, no table.

class JoinTypeTest : public testing::Test {
protected:
    test::CellSite site = MakeSite(std::make_shared<TestFramework>(nullptr), 12, 7);

    std::shared_ptr<JoinType> Make() {
        return JoinType::Create(DataArg(), site.framework, site.cell);
    }
};

// Creation ignores the value in the element: the cell made from value 5 still starts at Replace,
// saved, and writes value="0".
TEST_F(JoinTypeTest, EveryNewCellStartsAtReplaceAndSaved) {
    const auto fromNothing = Make();
    const auto fromXml = JoinType::Create(DataArg(Xml("<joinType value='5'/>")->document_element()),
                                          site.framework, site.cell);
    for (const auto& cell : {fromNothing, fromXml}) {
        EXPECT_EQ(cell->Value(), kJoinTypeReplace);
        EXPECT_TRUE(cell->Saved());
    }
    EXPECT_EQ(Written(*fromXml), "<p><joinType value=\"0\"/></p>");
}

// Setting the current value keeps the cell saved. RefineBySection is written as 2. Save marks the
// cell saved, while SetData with "xml" changes the value and leaves the cell unsaved.
TEST_F(JoinTypeTest, ValueAndSave) {
    const auto cell = Make();
    cell->SetValue(kJoinTypeReplace);
    EXPECT_TRUE(cell->Saved());
    cell->SetValue(kJoinTypeRefineBySection);
    EXPECT_FALSE(cell->Saved());
    EXPECT_EQ(Written(*cell), "<p><joinType value=\"2\"/></p>");

    cell->Save(Xml("<joinType/>")->document_element(), QVariant());
    EXPECT_EQ(cell->Value(), kJoinTypeRefineBySection) << "no value attribute keeps the value";
    EXPECT_TRUE(cell->Saved());

    cell->Save(Xml("<joinType value='6'/>")->document_element(), QVariant());
    EXPECT_EQ(cell->Value(), kJoinTypeRemove);
    EXPECT_TRUE(cell->Saved());
    cell->Save(Xml("<joinType value='9'/>")->document_element(), QVariant());
    EXPECT_EQ(static_cast<int32_t>(cell->Value()), 9) << "stored without a range check";

    cell->SetData("xml", DataArg(Xml("<joinType value='3'/>")->document_element()));
    EXPECT_EQ(cell->Value(), kJoinTypeExcludeByCollection);
    EXPECT_FALSE(cell->Saved());
}

// The text must be a whole number: "3x" fails just as "abc" and "" do. A failed save keeps both
// the value and the saved flag.
TEST_F(JoinTypeTest, ValueThatIsNotANumberIsATypeMismatch) {
    const auto cell = Make();
    cell->SetValue(kJoinTypeAdd);
    cell->SaveCompleted(QVariant());
    for (const char* text : {"abc", "", "3x"}) {
        SCOPED_TRACE(text);
        pugi::xml_document document;
        document.append_child("joinType").append_attribute("value") = text;
        test::ExpectError([&] { cell->Save(document.document_element(), QVariant()); },
                          {.number = Error::kTypeMismatch});
        EXPECT_EQ(cell->Value(), kJoinTypeAdd);
        EXPECT_TRUE(cell->Saved());
    }
}

// ---------------------------------------------------------------------------------------------
// Unannotated query and collection type domain: no settings, a clause each.

class SettinglessCellDbTest : public CellDatabaseTest {
protected:
    // Against these versions the unannotated clause finds 41 and 301. Collection 42 has an
    // annotation and 171 has annotation_required false. Collection 41 matches through two rows but
    // counts once in the key set.
    void SetUp() override {
        CellDatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        data->AddType(4, "Beta");
        data->AddType(17, "Alpha");
        data->AddType(30, "Gamma");
        data->AddCollection(41, 4, "b1");
        data->AddCollection(42, 4, "b2");
        data->AddCollection(171, 17, "a1");
        data->AddCollection(301, 30, "g1");
        data->AddVersion(1, 41, At(2024, 1, 1), std::nullopt, true, std::nullopt);
        data->AddVersion(2, 41, At(2024, 1, 2), std::nullopt, true, std::nullopt);
        data->AddVersion(3, 42, At(2024, 1, 1), std::nullopt, true, QStringLiteral("checked"));
        data->AddVersion(4, 171, At(2024, 1, 1), std::nullopt, false, std::nullopt);
        data->AddVersion(5, 301, At(2024, 1, 1), 1, true, std::nullopt);
    }

    void TearDown() override {
        if (domainField) domainField->Terminate();
        domainField.reset();
        CellDatabaseTest::TearDown();
    }

    QString Clause(IQVCollectionQueryCell& cell) {
        auto command = Db().NewCommand();
        QString clause = QStringLiteral("unset");
        cell.SetClause(*command, clause);
        return clause;
    }

    // A collection type domain field over the configuration text, as the host gives it.
    std::shared_ptr<CTypeDomainCell> DomainCell(const QString& config) {
        // The configuration is set before the new field is initialized, so that field is built
        // over it.
        site.field->configXml = config;
        // A field that stored its configuration is held by the definition it told (and holds
        // it) until it is terminated.
        if (domainField) domainField->Terminate();
        domainField = std::make_shared<CTypeDomainField>();
        domainField->Initialize(framework, site.field, DataArg());
        site.field->tag = domainField;
        return CTypeDomainCell::Create(DataArg(), framework, site.cell);
    }

    // Builds the expected domain SQL: the keys appear in the order given, and type rows themselves
    // are excluded from the result.
    QString DomainClause(const QString& keyList) const {
        return "SELECT section_set_key FROM ELN_collections WHERE "
               "(ELN_collections.collection_type_key IN (" +
               keyList +
               ") AND ELN_collections.section_set_key <> ELN_collections.collection_type_key)";
    }

    std::shared_ptr<CTypeDomainField> domainField;
};

// The clause is identical on repeated calls. SetSaved, SetData, Save and AppendSaveCommand issue
// no SQL and write no command, and the cell stays saved.
TEST_P(SettinglessCellDbTest, UnannotatedClauseIsAlwaysTheSame) {
    auto row = Db().OpenParameterRecordset("SELECT * FROM eln_state_queries", {});
    const auto cell = UnannotatedQuery::Create(DataArg(row), framework, site.cell);
    const QString expected = "SELECT collection_key FROM QVA_versions WHERE " +
                             Db().IsNullTest("annotation") + " AND annotation_required = 1";
    EXPECT_EQ(Clause(*cell), expected);
    EXPECT_EQ(Clause(*cell), expected);
    EXPECT_EQ(data->Keys(expected), (std::set<int32_t>{41, 301}));

    cell->SetSaved(false);
    EXPECT_TRUE(cell->Saved());
    Recorder().Clear();
    cell->SetData("initialize", DataArg(Xml("<x/>")->document_element()));
    cell->Save(Xml("<unannotatedQuery/>")->document_element(), QVariant());
    pugi::xml_document commands;
    cell->AppendSaveCommand(commands);
    EXPECT_TRUE(Recorder().statements.isEmpty());
    EXPECT_FALSE(commands.first_child());
    EXPECT_EQ(Written(*cell), "<p><unannotatedQuery/></p>");
}

// With the reported audit prefix "vendor_", the clause reads vendor_QVA_versions, with the table
// name's case kept. The view hides collection 41, so only 301 matches.
TEST_P(SettinglessCellDbTest, UnannotatedReadsTheMappedVersionsTable) {
    Recorder().reportedAuditPrefix = QStringLiteral("vendor_");
    // The host's table lacks the versions of 41.
    Db().Execute(
        "CREATE VIEW vendor_qva_versions AS SELECT * FROM qva_versions"
        " WHERE collection_key <> 41");
    auto row = Db().OpenParameterRecordset("SELECT * FROM eln_state_queries", {});
    const auto cell = UnannotatedQuery::Create(DataArg(row), framework, site.cell);
    const QString clause = Clause(*cell);
    EXPECT_EQ(clause, "SELECT collection_key FROM vendor_QVA_versions WHERE " +
                          Db().IsNullTest("annotation") + " AND annotation_required = 1");
    EXPECT_EQ(data->Keys(clause), (std::set<int32_t>{301}));
}

// Even a recordset from an unrelated table yields a cell starting at Replace.
TEST_P(SettinglessCellDbTest, JoinTypeFromARecordsetStartsAtReplace) {
    auto row = Db().OpenParameterRecordset("SELECT * FROM eln_collections", {});
    const auto cell = JoinType::Create(DataArg(row), framework, site.cell);
    EXPECT_EQ(cell->Value(), kJoinTypeReplace);
    EXPECT_TRUE(cell->Saved());
}

// Keys resolve in configuration order, and a name resolves to its key: 'Beta' becomes 4. When an
// element has both, the name wins, so 'Gamma' with key 4 gives 30.
TEST_P(SettinglessCellDbTest, DomainClauseListsTheKeysInDomainOrder) {
    struct Case {
        const char* config;
        const char* keys;
        std::set<int32_t> hits;
    };
    const Case cases[] = {
        {"<cTypeDomainField><collectionType key='4'/><collectionType key='17'/>"
         "</cTypeDomainField>",
         "4, 17",
         {41, 42, 171}},
        {"<cTypeDomainField><collectionType key='17'/><collectionType name='Beta'/>"
         "</cTypeDomainField>",
         "17, 4",
         {41, 42, 171}},
        {"<cTypeDomainField><collectionType name='Gamma' key='4'/></cTypeDomainField>",
         "30",
         {301}},
        // A key or name that no longer names a collection type is dropped.
        {"<cTypeDomainField><collectionType key='99'/><collectionType key='4'/>"
         "<collectionType name='Delta'/><collectionType/></cTypeDomainField>",
         "4",
         {41, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        const auto cell = DomainCell(QString::fromUtf8(c.config));
        const QString clause = Clause(*cell);
        EXPECT_EQ(clause, DomainClause(QString::fromLatin1(c.keys)));
        EXPECT_EQ(data->Keys(clause), c.hits);
        EXPECT_TRUE(cell->Saved());
        EXPECT_EQ(Written(*cell), "<p><cTypeDomainCell/></p>");
    }
}

// An absent configuration, an empty domain and a domain whose entries all fail to resolve are each
// refused, and the error names the field "Criteria".
TEST_P(SettinglessCellDbTest, EmptyDomainIsRefusedNamingTheField) {
    const QString configs[] = {
        QString(),
        "<cTypeDomainField/>",
        "<cTypeDomainField><collectionType key='98'/><collectionType name='Nope'/>"
        "</cTypeDomainField>",
    };
    for (const QString& config : configs) {
        SCOPED_TRACE(config.toStdString());
        const auto cell = DomainCell(config);
        test::ExpectError(
            [&] { Clause(*cell); },
            {.number = Error::kObjectError,
             .description = "the collection type domain of field \"Criteria\" is empty: set its "
                            "collection types in the field's properties"});
    }
}

// The field row is registered first, so the field's Save has a stored configuration row to update.
TEST_P(SettinglessCellDbTest, DomainChangesReachExistingCellsAtTheNextClause) {
    const QString initial = "<cTypeDomainField><collectionType key='4'/></cTypeDomainField>";
    data->AddField(kFieldKey, "Criteria", initial);
    const auto cell = DomainCell(initial);
    EXPECT_EQ(Clause(*cell), DomainClause("4"));
    InAction([&] {
        domainField->Save(Xml("<cTypeDomainField><collectionType key='30'/>"
                              "<collectionType key='17'/></cTypeDomainField>")
                              ->document_element(),
                          QVariant());
    });
    // The existing cell sees the new domain without being recreated.
    EXPECT_EQ(Clause(*cell), DomainClause("30, 17"));

    // A type deleted from the notebook after the domain was resolved stays in the resolved
    // domain until the field reads its configuration again.
    InAction([&] { Db().Execute("DELETE FROM eln_collections WHERE section_set_key = 30"); });
    EXPECT_EQ(Clause(*cell), DomainClause("30, 17"));
    const host::SqlResult stored = Rows("SELECT config_xml FROM eln_fields WHERE primary_key = 7");
    ASSERT_EQ(stored.Rows().size(), 1u);
    const QString saved = stored.Rows()[0][0].toString();
    EXPECT_EQ(saved,
              "<cTypeDomainField><collectionType key=\"30\"/><collectionType key=\"17\"/>"
              "</cTypeDomainField>");
    // A field built fresh over the saved text resolves the domain again and drops the deleted type
    // 30.
    const auto fresh = DomainCell(saved);
    EXPECT_EQ(Clause(*fresh), DomainClause("17"));
}

// With a StateQueryField installed as the tag, building the clause is a type mismatch. TearDown
// only terminates domainField, so this field is terminated here.
TEST_P(SettinglessCellDbTest, DomainCellNeedsADomainField) {
    const auto other = std::make_shared<StateQueryField>();
    other->Initialize(framework, site.field, DataArg());
    site.field->tag = other;
    const auto cell = CTypeDomainCell::Create(DataArg(), framework, site.cell);
    test::ExpectError([&] { Clause(*cell); }, {.number = Error::kTypeMismatch});
    other->Terminate();
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SettinglessCellDbTest);

}  // namespace
}  // namespace qvsearch
