/*
 * Runs one parameterized suite over six query field classes and checks the behaviour they share
 * without a database. Each row of the parameter table gives a class name, a factory and the
 * element the field appends for its data. The fixture builds a framework in access mode 1 and a
 * site with section 12, field 7, named "Collection Query". It then initializes a fresh field on
 * that site and terminates it after each test. The tests cover the field's identity, its
 * description and path, the texts of the XML operations it refuses, its properties message,
 * Terminate, and live-object counting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>

#include "fields/CTypeDomainField.h"
#include "fields/CollectionQueryFactory.h"
#include "fields/CollectionTypeField.h"
#include "fields/JoinTypeField.h"
#include "fields/StateQueryField.h"
#include "fields/UnannotatedQueryField.h"
#include "qvsearch/Error.h"
#include "support/CellSite.h"
#include "support/ErrorExpectation.h"
#include "support/ModalDialog.h"
#include "util/LeakUtils.h"

namespace qvsearch {
namespace {

using test::MakeSite;
using test::TestFramework;
using test::XmlText;

// One parameter row: the expected TypeName and test-name suffix, a factory for a fresh field, and
// the expected XML.
struct FieldKind {
    const char* className;
    std::function<std::shared_ptr<QueryField>()> make;
    const char* element;  // what XMLAppendData appends to an empty parent
};

template <typename T>
std::function<std::shared_ptr<QueryField>()> Maker() {
    // The factory is stored rather than a field, so each test, and the leak test's extra field,
    // gets its own new instance.
    return [] { return std::make_shared<T>(); };
}

// The rows sit in a function-local static so they are built once and outlive the test
// instantiation that refers to them.
const std::vector<FieldKind>& Kinds() {
    static const std::vector<FieldKind> kinds = {
        {"CollectionQueryFactory", Maker<CollectionQueryFactory>(), "<collectionQueryFactory/>"},
        {"StateQueryField", Maker<StateQueryField>(), "<stateQueryField/>"},
        {"CollectionTypeField", Maker<CollectionTypeField>(), "<collectionTypeField/>"},
        {"UnannotatedQueryField", Maker<UnannotatedQueryField>(), "<unannotatedQueryField/>"},
        {"JoinTypeField", Maker<JoinTypeField>(), "<joinTypeField/>"},
        // Read in an access mode other than 2, the domain is unset: an empty configuration.
        {"CTypeDomainField", Maker<CTypeDomainField>(), "<cTypeDomainField/>"},
    };
    return kinds;
}

class QueryFieldFrameTest : public testing::TestWithParam<FieldKind> {
protected:
    void SetUp() override {
        // The null argument gives a framework with no database behind it; the CTypeDomainField
        // branch below relies on that.
        auto framework = std::make_shared<TestFramework>(nullptr);
        // Mode 1 is an access mode other than 2, so the domain field reads back an empty
        // configuration and appends a bare element like the others.
        framework->accessMode = 1;
        // Section 12 and field key 7 reappear in the path check; the name is the one the
        // properties message quotes.
        site = MakeSite(framework, 12, 7, QStringLiteral("Collection Query"));
        field = GetParam().make();
        field->Initialize(site.framework, site.field, DataArg());
    }

    void TearDown() override { field->Terminate(); }

    test::CellSite site;
    std::shared_ptr<QueryField> field;
};

TEST_P(QueryFieldFrameTest, IdentityAndOwnElement) {
    EXPECT_EQ(field->TypeName(), GetParam().className);
    // Both interface getters must hand back the field object itself, not a wrapper.
    EXPECT_EQ(field->Object().get(), static_cast<IQVUnknown*>(field.get()));
    EXPECT_EQ(field->QVObject().get(), static_cast<IQVObject*>(field.get()));
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("p");
    // Appending to an empty parent adds exactly the one element from the row and nothing else; the
    // storage argument does not change that.
    field->XMLAppendData(parent, QStringLiteral("storage"));
    EXPECT_EQ(XmlText(parent), QStringLiteral("<p>") + GetParam().element + "</p>");
}

TEST_P(QueryFieldFrameTest, DescriptionAndPathComeFromTheFieldDefinition) {
    // The description text comes from the field definition, and the argument is passed through
    // unchanged to the host object, which records it.
    EXPECT_EQ(field->Description(QVariant(2)), "field Criteria");
    EXPECT_EQ(site.field->hostObject->descriptionArgs.back(), QVariant(2));
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("command");
    // The returned node is the innermost tag element, nested under a field element keyed by the
    // site's field key 7.
    const pugi::xml_node tag = field->XMLAppendPath(parent, QVariant(0));
    EXPECT_STREQ(tag.name(), "tag");
    EXPECT_EQ(XmlText(parent), "<command><field key=\"7\"><tag/></field></command>");
}

TEST_P(QueryFieldFrameTest, UnsupportedXmlOperationsFailWithTheirTexts) {
    const QString name = QString::fromLatin1(GetParam().className);
    pugi::xml_document document;
    pugi::xml_node node = document.append_child("x");
    // Each refused operation is paired with its exact error text. The first five name the class;
    // the create, resolve and count texts name the type they were asked for, and resolve and count
    // also name the field "Criteria".
    const std::vector<std::pair<QString, std::function<void()>>> operations = {
        {"XMLDelete not supported for " + name, [&] { field->XMLDelete(node); }},
        {"XMLDeleteCollection not supported for " + name,
         [&] { field->XMLDeleteCollection(QStringLiteral("t"), node); }},
        {"XMLDoCommand not supported for " + name, [&] { field->XMLDoCommand(node, document); }},
        {"XMLDuplicate not supported for " + name, [&] { field->XMLDuplicate(node); }},
        {"XMLMove not supported for " + name, [&] { field->XMLMove(node); }},
        {"the type \"x\" is not recognized", [&] { field->XMLCreate(QStringLiteral("x"), node); }},
        {"the type \"y\" cannot be resolved from the field Criteria",
         [&] { field->XMLResolve(QStringLiteral("y"), node); }},
        {"the type \"z\" cannot be resolved from the field Criteria",
         [&] { field->XMLCount(node, QStringLiteral("z")); }},
    };
    for (const auto& [text, operation] : operations) {
        SCOPED_TRACE(text.toStdString());
        // Every failure carries the same error number and an empty source; only the description
        // varies.
        test::ExpectError([&] { operation(); },
                          {.number = -2147220991, .source = QString(), .description = text});
    }
    // The last argument the host object recorded is 0, which shows the failing operations asked it
    // for the description with that argument.
    EXPECT_EQ(site.field->hostObject->descriptionArgs.back(), QVariant(0));
}

TEST_P(QueryFieldFrameTest, PropertiesSayThereAreNone) {
    // The name check compares text, not pointers, because the row holds a string literal.
    if (GetParam().className == std::string("CTypeDomainField")) {
        // The domain field has its dialog, which cannot list the collection types of a
        // framework without a database: the failure is reported, not raised, and no dialog
        // stays behind.
        const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
        // The handler rejects any dialog that does open; the expected false result, the message
        // and the window count together show the failure was reported rather than thrown.
        EXPECT_FALSE(test::DriveModalDialog([&] { field->Properties(); },
                                            [](QDialog& dialog) { dialog.reject(); }));
        EXPECT_EQ(site.framework->messages,
                  QStringList{QStringLiteral("Error Setting Collection Search Engine Properties|"
                                             "Sorry, Object variable not set.|48")});
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
        return;
    }
    field->Properties();
    // Every other field reports once, through the framework's message list, as title, text and a
    // trailing number joined by '|'.
    ASSERT_EQ(site.framework->messages.size(), 1);
    EXPECT_EQ(site.framework->messages[0],
              "Criteria Properties|Collection Query fields have no properties.|0");
}

TEST_P(QueryFieldFrameTest, TerminateReleasesTheHostObjects) {
    field->Terminate();
    // A second Terminate must not fail once the host objects are gone.
    field->Terminate();
    // After Terminate, anything that needs the host object fails with kMissingObject.
    test::ExpectError([&] { field->Description(QVariant(0)); }, {.number = Error::kMissingObject});
    // A count of 2 shows the field no longer holds its own reference to the site's field object.
    EXPECT_EQ(site.field.use_count(), 2) << "only the site and its host cell hold it";
}

TEST_P(QueryFieldFrameTest, LeakHooksCountTheField) {
    const int64_t before = LiveObjectCount();
    {
        // An extra field made in a nested scope must raise the live count by exactly one, and
        // destroying it must bring the count back.
        const std::shared_ptr<QueryField> another = GetParam().make();
        EXPECT_EQ(LiveObjectCount(), before + 1);
    }
    EXPECT_EQ(LiveObjectCount(), before);
}

// Each instantiated test is named after its class, for example
// Fields/QueryFieldFrameTest.IdentityAndOwnElement/JoinTypeField.
std::string KindName(const testing::TestParamInfo<FieldKind>& row) { return row.param.className; }

INSTANTIATE_TEST_SUITE_P(Fields, QueryFieldFrameTest, testing::ValuesIn(Kinds()), KindName);

}  // namespace
}  // namespace qvsearch
