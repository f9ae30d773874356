/*
 * Tests CTypeDomainField, whose configuration is a domain of collection types written as XML. The
 * tests cover how it reads the stored configuration in each access mode and from given data,
 * resolves entries by key or by name, writes keys for storage and names for export, and stores a
 * domain only when it has changed. Make terminates any previous field and builds a new one on the
 * fixture's site, so each step starts from a fresh read of the configuration. SetUp adds the types
 * 4 "Beta", 17 "Alpha" and 30, and one field named Criteria.
 */
#include <gtest/gtest.h>

#include "cells/CTypeDomainCell.h"
#include "fields/CTypeDomainField.h"
#include "qvsearch/Error.h"
#include "support/CellDatabaseTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch {
namespace {

using test::CellDatabaseTest;
using test::Xml;
using test::XmlText;

class CTypeDomainFieldTest : public CellDatabaseTest {
protected:
    void SetUp() override {
        CellDatabaseTest::SetUp();
        // Adding data after a failed base SetUp would act on a fixture that is not ready, so it
        // stops here.
        if (HasFatalFailure()) return;
        data->AddType(4, "Beta");
        data->AddType(17, "Alpha");
        // Type 30's name holds a quote, an ampersand and angle brackets so that export has to
        // escape it.
        data->AddType(30, QString::fromUtf8("Gämma \"quoted\" & <co>"));
        data->AddField(kFieldKey, "Criteria");
    }

    void TearDown() override {
        // The field is terminated before the base teardown runs, and only when a test made one.
        if (field) field->Terminate();
        field.reset();
        CellDatabaseTest::TearDown();
    }

    // The field as the host makes it: the stored configuration text on the field definition.
    std::shared_ptr<CTypeDomainField> Make(const QString& config,
                                           const DataArg& given = DataArg()) {
        // The configuration must be on the field definition before Initialize reads it, and the
        // tag is set afterwards so that the site points to the new field.
        if (field) field->Terminate();
        site.field->configXml = config;
        field = std::make_shared<CTypeDomainField>();
        field->Initialize(framework, site.field, given);
        site.field->tag = field;
        return field;
    }

    std::vector<int32_t> DomainKeys() {
        std::vector<int32_t> keys;
        for (const auto& type : field->Domain()) keys.push_back(type->Key());
        return keys;
    }

    // Writes the field's data for the given purpose and returns the text of the element that was
    // appended.
    QString Written(const QString& purpose) {
        pugi::xml_document document;
        pugi::xml_node parent = document.append_child("p");
        field->XMLAppendData(parent, purpose);
        return XmlText(parent.first_child());
    }

    QString StoredConfig() {
        const host::SqlResult rows =
            Rows("SELECT config_xml FROM eln_fields WHERE primary_key = 7");
        // "no row" tells a missing row apart from an empty or NULL configuration.
        return rows.Rows().empty() ? QStringLiteral("no row") : rows.Rows()[0][0].toString();
    }

    std::shared_ptr<CTypeDomainField> field;
};

TEST_P(CTypeDomainFieldTest, ReadsTheStoredConfiguration) {
    struct Case {
        QString config;
        std::vector<int32_t> keys;
        bool saved;
    };
    // The third case shows the name winning over the key (name Beta with key 17 gives 4), entries
    // with no attributes or an unknown key dropped, and the element's order kept, giving {17, 4}.
    const Case cases[] = {
        {QString(), {}, true},
        {"<cTypeDomainField/>", {}, true},
        {"<cTypeDomainField><collectionType key='17'/><collectionType name='Beta' key='17'/>"
         "<collectionType/><collectionType key='99'/></cTypeDomainField>",
         {17, 4},
         true},
        // Not XML: the domain stays unset, an empty domain that is not saved.
        {"<cTypeDomainField><collectionType key='4'>", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.toStdString());
        Make(c.config);
        EXPECT_EQ(field->Saved(), c.saved);
        EXPECT_EQ(DomainKeys(), c.keys);
    }

    // In other access modes nothing is read.
    framework->accessMode = 1;
    // Access mode 1 reads nothing, so even valid stored text leaves the domain empty and unsaved.
    Make("<cTypeDomainField><collectionType key='4'/></cTypeDomainField>");
    EXPECT_FALSE(field->Saved());
    EXPECT_TRUE(DomainKeys().empty());

    // Given data is read whatever the mode.
    const auto given = Xml("<cTypeDomainField><collectionType key='30'/></cTypeDomainField>");
    // Data given to Initialize is used even with no stored text and access mode 1, and it counts
    // as saved.
    Make(QString(), DataArg(given->document_element()));
    EXPECT_TRUE(field->Saved());
    EXPECT_EQ(DomainKeys(), std::vector<int32_t>{30});
}

TEST_P(CTypeDomainFieldTest, KeyThatIsNotANumberIsAConversionError) {
    // The error comes from Make itself, while Initialize reads the configuration.
    test::ExpectError(
        [&] { Make("<cTypeDomainField><collectionType key='four'/></cTypeDomainField>"); },
        {.number = Error::kTypeMismatch});
}

TEST_P(CTypeDomainFieldTest, WritesKeysForStorageAndNamesForExport) {
    Make(
        "<cTypeDomainField><collectionType key='30'/><collectionType name='Beta'/>"
        "<collectionType key='99'/></cTypeDomainField>");
    // For storage, key 99 is dropped and the name Beta is written as its key 4, in domain order.
    EXPECT_EQ(Written("storage"),
              "<cTypeDomainField><collectionType key=\"30\"/><collectionType key=\"4\"/>"
              "</cTypeDomainField>");
    const QString exported = Written("export");
    // The export escapes the quote, the ampersand and the less-than sign but leaves the
    // greater-than sign as it is.
    EXPECT_EQ(exported, QString::fromUtf8("<cTypeDomainField><collectionType name=\"Gämma "
                                          "&quot;quoted&quot; &amp; &lt;co>\"/>"
                                          "<collectionType name=\"Beta\"/></cTypeDomainField>"));
    // The exported form reads back to the same domain.
    Make(exported);
    EXPECT_EQ(DomainKeys(), (std::vector<int32_t>{30, 4}));
}

TEST_P(CTypeDomainFieldTest, SaveWritesOnlyAChangedDomain) {
    Make(
        "<cTypeDomainField><collectionType key='4'/><collectionType key='17'/>"
        "</cTypeDomainField>");
    // A field just read from a stored configuration is saved, so AppendSaveCommand registers no
    // object with the builder.
    pugi::xml_document commands;
    field->AppendSaveCommand(commands);
    EXPECT_TRUE(framework->builder->savedObjects.empty());

    // The same domain, by keys or by names, is no change.
    Recorder().Clear();
    // The same resolved domain, by keys or by names that resolve to 4 and 17 in that order, issues
    // no statement and sends no notification.
    for (const char* same : {"<cTypeDomainField><collectionType key='4'/><collectionType "
                             "key='17'/></cTypeDomainField>",
                             "<cTypeDomainField><collectionType name='Beta'/><collectionType "
                             "name='Alpha'/></cTypeDomainField>"}) {
        field->Save(Xml(same)->document_element(), QVariant());
        EXPECT_TRUE(field->Saved());
    }
    EXPECT_TRUE(Recorder().statements.isEmpty());
    EXPECT_TRUE(site.field->notified.empty());

    // A change is stored as the element's own text.
    const char* changed =
        "<cTypeDomainField><collectionType name=\"Alpha\"/><collectionType key=\"30\"/>"
        "</cTypeDomainField>";
    InAction([&] { field->Save(Xml(changed)->document_element(), QVariant()); });
    EXPECT_TRUE(field->Saved());
    // The field definition is notified once, with the field's own host object.
    ASSERT_EQ(site.field->notified.size(), 1u);
    EXPECT_EQ(site.field->notified[0], field->QVObject());
    ASSERT_EQ(Recorder().statements.size(), 1);
    EXPECT_EQ(Recorder().statements[0], "UPDATE ELN_fields SET config_xml = " +
                                            Db().SqlLiteral(QString::fromLatin1(changed), false) +
                                            " WHERE primary_key = 7");
    EXPECT_EQ(StoredConfig(), changed);
    // The stored text keeps the name Alpha, but the domain resolves it to key 17.
    EXPECT_EQ(DomainKeys(), (std::vector<int32_t>{17, 30}));

    // Load applies an element as Save does.
    InAction([&] {
        field->Load(Xml("<cTypeDomainField><collectionType key='4'/></cTypeDomainField>")
                        ->document_element());
    });
    EXPECT_EQ(StoredConfig(), "<cTypeDomainField><collectionType key=\"4\"/></cTypeDomainField>");
}

TEST_P(CTypeDomainFieldTest, AwkwardConfigurationTextIsStoredAsGiven) {
    // This name mixes a quote, a semicolon, a percent sign, an underscore, a backslash and a
    // non-ASCII letter; the stored text must match the element exactly.
    data->AddType(55, QString::fromUtf8("it's; 100%_\\ ü"));
    Make(QString());
    pugi::xml_document document;
    pugi::xml_node element = document.append_child("cTypeDomainField");
    element.append_child("collectionType").append_attribute("name") =
        QString::fromUtf8("it's; 100%_\\ ü").toUtf8().constData();
    field->Save(element, QVariant());
    EXPECT_EQ(StoredConfig(), XmlText(element));
    // The save updates the existing row of eln_fields rather than adding a second one.
    EXPECT_EQ(Rows("SELECT * FROM eln_fields").Rows().size(), 1u);
    Make(StoredConfig());
    EXPECT_EQ(DomainKeys(), std::vector<int32_t>{55});
}

TEST_P(CTypeDomainFieldTest, ElementStillListingADroppedTypeIsAChange) {
    // Type 99 is dropped by the resolution; an element that still lists it differs from the
    // resolved domain and is stored, cleaning the configuration up.
    const char* listed =
        "<cTypeDomainField><collectionType key=\"4\"/><collectionType key=\"99\"/>"
        "</cTypeDomainField>";
    Make(QString::fromLatin1(listed));
    EXPECT_EQ(DomainKeys(), std::vector<int32_t>{4});
    // The recorder is cleared after Make, so the one statement counted is Save's.
    Recorder().Clear();
    field->Save(Xml(listed)->document_element(), QVariant());
    EXPECT_EQ(Recorder().statements.size(), 1);
    EXPECT_EQ(StoredConfig(), listed);
    EXPECT_TRUE(field->Saved());
}

TEST_P(CTypeDomainFieldTest, ConfigurationSaveCommandsFollowTheSavedFlag) {
    // Text that is not XML leaves the field unsaved, so AppendSaveCommand registers it and appends
    // a save command holding an empty domain element.
    Make("<cTypeDomainField><collectionType key='4'>");
    EXPECT_FALSE(field->Saved());
    pugi::xml_document commands;
    field->AppendSaveCommand(commands);
    ASSERT_EQ(framework->builder->savedObjects.size(), 1u);
    EXPECT_EQ(framework->builder->savedObjects[0], field->QVObject());
    EXPECT_EQ(XmlText(commands.document_element()),
              "<save><saveObject><object><field key=\"7\"><tag/></field></object>"
              "<data><cTypeDomainField/></data></saveObject></save>");
    // SaveCompleted sets the saved flag, so the second AppendSaveCommand registers nothing more.
    field->SaveCompleted();
    EXPECT_TRUE(field->Saved());
    field->AppendSaveCommand(commands);
    EXPECT_EQ(framework->builder->savedObjects.size(), 1u);
}

TEST_P(CTypeDomainFieldTest, CellsAreAlwaysSavedAndTerminateReleasesTheDomain) {
    Make("<cTypeDomainField><collectionType key='4'/></cTypeDomainField>");
    const auto cell = field->QVSectionCell(site.cell, DataArg());
    EXPECT_EQ(cell->TypeName(), "CTypeDomainCell");
    EXPECT_TRUE(cell->Saved());
    Recorder().Clear();
    // Loading and initializing cell data issue no statements, and the field has no version keys.
    field->LoadSectionCellData(site.cell, Xml("<x/>")->document_element());
    field->InitializeSectionCellData(12);
    EXPECT_TRUE(field->CreateVersionKeySet(12).empty());
    EXPECT_TRUE(Recorder().statements.isEmpty());
    EXPECT_EQ(field->FieldDefPtr(), site.field);

    // Terminate drops the pointer to the field definition and clears the domain.
    field->Terminate();
    EXPECT_EQ(field->FieldDefPtr(), nullptr);
    EXPECT_TRUE(field->Domain().empty()) << "the domain was released";
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(CTypeDomainFieldTest);

}  // namespace
}  // namespace qvsearch
