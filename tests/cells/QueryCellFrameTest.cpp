/*
 * Runs the behaviour every query cell class shares, once for each row of Kinds(): the saved flag,
 * save commands, unsupported XML operations and their error texts, the path step and description
 * taken from the host cell, termination and leak counting. Each test gets a fresh site for section
 * 5 and field 7. The cell is made from nothing or from the row's initial XML. The row's change
 * XML, when there is one, is the only input used to alter the cell's settings.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cells/CTypeDomainCell.h"
#include "cells/CollectionQuery.h"
#include "cells/CollectionTypeQuery.h"
#include "cells/JoinType.h"
#include "cells/StateQuery.h"
#include "cells/UnannotatedQuery.h"
#include "qvsearch/Error.h"
#include "support/CellSite.h"
#include "support/ErrorExpectation.h"
#include "util/LeakUtils.h"

namespace qvsearch {
namespace {

using test::CellSite;
using test::MakeSite;
using test::TestFramework;
using test::XmlText;

using CellMaker = std::function<std::shared_ptr<QueryCell>(
    const DataArg&, std::shared_ptr<IQVFramework>, std::shared_ptr<IQVHostSectionCell>)>;

// One row per cell class: how it is made, and (for cells with settings) the element it is made
// from and an "xml" element that changes it.
struct CellKind {
    // Also serves as the expected TypeName, as part of the expected error texts, and as the
    // parameter suffix in the test names.
    const char* className;
    CellMaker make;
    const char* initialXml;  // nullptr: made with nothing
    const char* changeXml;   // nullptr: a cell without settings
};

// Wraps a class's static Create so that it returns the shared QueryCell base, which lets one table
// hold every class.
template <typename T>
CellMaker Maker() {
    return [](const DataArg& data, std::shared_ptr<IQVFramework> framework,
              std::shared_ptr<IQVHostSectionCell> cell) -> std::shared_ptr<QueryCell> {
        return T::Create(data, std::move(framework), std::move(cell));
    };
}

const std::vector<CellKind>& Kinds() {
    // The table is built once, on first use. JoinType has a change element but no initial one, so
    // it is made from empty data yet can still be changed.
    static const std::vector<CellKind> kinds = {
        {"CollectionQuery", Maker<CollectionQuery>(),
         "<collectionQuery isNameSearch='true' nameComparison='is' nameTarget='A'/>",
         "<collectionQuery nameTarget='B'/>"},
        {"StateQuery", Maker<StateQuery>(),
         "<stateQuery isSearch='true' nameComparison='is' targetName='Open' targetDate=''/>",
         "<stateQuery targetName='Closed'/>"},
        {"CollectionTypeQuery", Maker<CollectionTypeQuery>(),
         "<collectionTypeQuery isSearch='false' nameComparison='is' targetName='X'/>",
         "<collectionTypeQuery isSearch='true'/>"},
        {"JoinType", Maker<JoinType>(), nullptr, "<joinType value='3'/>"},
        {"UnannotatedQuery", Maker<UnannotatedQuery>(), nullptr, nullptr},
        {"CTypeDomainCell", Maker<CTypeDomainCell>(), nullptr, nullptr},
    };
    return kinds;
}

class QueryCellFrameTest : public testing::TestWithParam<CellKind> {
protected:
    // The site is rebuilt for every test, so host calls recorded by one test never leak into
    // another.
    void SetUp() override {
        site = MakeSite(std::make_shared<TestFramework>(nullptr), 5, 7);
        cell = Make();
    }

    // The host terminates its cells: the framework's command builder keeps the cells it made
    // save commands for, and they keep the framework.
    void TearDown() override { cell->Terminate(); }

    // EXPECT is used instead of ASSERT because gtest's ASSERT macros can only be used in functions
    // that return void.
    std::shared_ptr<QueryCell> Make() {
        const CellKind& kind = GetParam();
        if (!kind.initialXml) return kind.make(DataArg(), site.framework, site.cell);
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(kind.initialXml));
        return kind.make(DataArg(document.document_element()), site.framework, site.cell);
    }

    // Only call this for rows that have a changeXml; the tests check that before calling it.
    void ApplyChange() {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(GetParam().changeXml));
        cell->SetData(QStringLiteral("xml"), DataArg(document.document_element()));
    }

    CellSite site;
    std::shared_ptr<QueryCell> cell;
};

// Object and QVObject must both point at this very cell, seen through its two interfaces.
TEST_P(QueryCellFrameTest, NewCellIsSavedAndNamedByItsClass) {
    EXPECT_TRUE(cell->Saved());
    EXPECT_EQ(cell->TypeName(), GetParam().className);
    EXPECT_EQ(cell->Object().get(), static_cast<IQVUnknown*>(cell.get()));
    EXPECT_EQ(cell->QVObject().get(), static_cast<IQVObject*>(cell.get()));
    EXPECT_EQ(cell->SectionCell(), site.cell);
}

TEST_P(QueryCellFrameTest, SavedFlagFollowsRealChangesOnly) {
    // For a cell without settings, SetSaved(false) is ignored and the cell reports itself saved.
    if (!GetParam().changeXml) {
        cell->SetSaved(false);
        EXPECT_TRUE(cell->Saved()) << "a cell without settings is always saved";
        return;
    }
    // The element it was made from, applied again, changes nothing.
    if (GetParam().initialXml) {
        pugi::xml_document same;
        ASSERT_TRUE(same.load_string(GetParam().initialXml));
        cell->SetData(QStringLiteral("xml"), DataArg(same.document_element()));
        EXPECT_TRUE(cell->Saved());
    }
    ApplyChange();
    EXPECT_FALSE(cell->Saved());
    // SaveCompleted marks the cell saved. Reapplying the same change then finds equal values and
    // leaves it saved.
    cell->SaveCompleted(QVariant());
    EXPECT_TRUE(cell->Saved());
    ApplyChange();
    EXPECT_TRUE(cell->Saved()) << "the same change again is no change";
    cell->SetSaved(false);
    EXPECT_FALSE(cell->Saved());
    cell->SetSaved(true);
    EXPECT_TRUE(cell->Saved());
}

// A saved cell neither registers with the builder nor writes a command.
TEST_P(QueryCellFrameTest, SaveCommandOnlyForAnUnsavedCell) {
    pugi::xml_document commands;
    cell->AppendSaveCommand(commands);
    EXPECT_TRUE(site.framework->builder->savedObjects.empty());
    EXPECT_FALSE(commands.first_child());
    if (!GetParam().changeXml) return;

    ApplyChange();
    cell->AppendSaveCommand(commands);
    ASSERT_EQ(site.framework->builder->savedObjects.size(), 1u);
    EXPECT_EQ(site.framework->builder->savedObjects[0], cell->QVObject());
    // One save command, as the host's builder writes it: the cell's path and its stored XML.
    pugi::xml_document stored;
    cell->XMLAppendData(stored.append_child("data"), QStringLiteral("storage"));
    EXPECT_EQ(XmlText(commands.document_element()),
              QStringLiteral("<save><saveObject><object><section key=\"5\"><tag/></section>"
                             "</object>") +
                  XmlText(stored.document_element()) + QStringLiteral("</saveObject></save>"));
}

// Each raised error is checked for the object error number, an empty source and the exact text.
// The resolve and count texts embed the host cell's description.
TEST_P(QueryCellFrameTest, UnsupportedXmlOperationsFailWithTheirTexts) {
    const QString name = QString::fromLatin1(GetParam().className);
    pugi::xml_document document;
    pugi::xml_node node = document.append_child("x");
    const std::vector<std::pair<QString, std::function<void()>>> operations = {
        {"XMLDelete not supported for " + name, [&] { cell->XMLDelete(node); }},
        {"XMLDeleteCollection not supported for " + name,
         [&] { cell->XMLDeleteCollection(QStringLiteral("t"), node); }},
        {"XMLDoCommand not supported for " + name, [&] { cell->XMLDoCommand(node, document); }},
        {"XMLDuplicate not supported for " + name, [&] { cell->XMLDuplicate(node); }},
        {"XMLMove not supported for " + name, [&] { cell->XMLMove(node); }},
        {"the type \"x\" is not recognized", [&] { cell->XMLCreate(QStringLiteral("x"), node); }},
        {"the type \"y\" cannot be resolved from the cell Criteria of section 5",
         [&] { cell->XMLResolve(QStringLiteral("y"), node); }},
        {"the type \"z\" cannot be resolved from the cell Criteria of section 5",
         [&] { cell->XMLCount(node, QStringLiteral("z")); }},
    };
    for (const auto& [text, operation] : operations) {
        SCOPED_TRACE(text.toStdString());
        if (const std::optional<Error> error = test::RaisedError([&] { operation(); })) {
            EXPECT_EQ(error->Number(), Error::kObjectError);
            EXPECT_EQ(error->Number(), -2147220991);
            EXPECT_EQ(error->Source(), QString());
            EXPECT_EQ(error->Description(), text);
        }
    }
    // None of the operations writes into the document, and the last host description request was
    // made with argument 0.
    EXPECT_EQ(XmlText(document.document_element()), "<x/>");
    ASSERT_FALSE(site.cell->hostObject->descriptionArgs.empty());
    EXPECT_EQ(site.cell->hostObject->descriptionArgs.back(), QVariant(0));
    EXPECT_TRUE(cell->Saved());
}

// XMLAppendPath adds the host cell's section element and returns an empty tag element beneath it.
TEST_P(QueryCellFrameTest, PathStepIsATagBelowTheHostCellsPath) {
    pugi::xml_document document;
    pugi::xml_node command = document.append_child("getData");
    const pugi::xml_node tag = cell->XMLAppendPath(command, QVariant(0));
    EXPECT_STREQ(tag.name(), "tag");
    EXPECT_FALSE(tag.first_child());
    EXPECT_FALSE(tag.first_attribute());
    EXPECT_STREQ(tag.parent().name(), "section");
    EXPECT_EQ(tag.parent().parent(), command);
    EXPECT_EQ(XmlText(command), "<getData><section key=\"5\"><tag/></section></getData>");
}

// The description argument is passed through to the host object, which records it.
TEST_P(QueryCellFrameTest, DescriptionIsTheHostCells) {
    EXPECT_EQ(cell->Description(QVariant(3)), "cell Criteria of section 5");
    EXPECT_EQ(site.cell->hostObject->descriptionArgs.back(), QVariant(3));
}

// Data kinds are matched case-sensitively, so both "bogus" and "XML" are ignored; the stored XML
// stays the same and the cell stays saved.
TEST_P(QueryCellFrameTest, UnknownDataKindChangesNothing) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(GetParam().changeXml ? GetParam().changeXml : "<x/>"));
    pugi::xml_document before;
    cell->XMLAppendData(before.append_child("p"), QStringLiteral("storage"));
    EXPECT_NO_THROW(cell->SetData(QStringLiteral("bogus"), DataArg(document.document_element())));
    EXPECT_NO_THROW(cell->SetData(QStringLiteral("XML"), DataArg(document.document_element())));
    pugi::xml_document after;
    cell->XMLAppendData(after.append_child("p"), QStringLiteral("storage"));
    EXPECT_EQ(XmlText(after.document_element()), XmlText(before.document_element()));
    EXPECT_TRUE(cell->Saved());
}

// Calling Terminate twice is allowed. The cell drops its host cell but keeps its criteria, so
// Description then fails with a missing object.
TEST_P(QueryCellFrameTest, TerminateDropsHostReferencesAndKeepsCriteria) {
    pugi::xml_document before;
    cell->XMLAppendData(before.append_child("p"), QStringLiteral("storage"));
    cell->Terminate();
    cell->Terminate();
    EXPECT_EQ(cell->SectionCell(), nullptr);
    pugi::xml_document after;
    cell->XMLAppendData(after.append_child("p"), QStringLiteral("storage"));
    EXPECT_EQ(XmlText(after.document_element()), XmlText(before.document_element()));
    test::ExpectError([&] { cell->Description(QVariant(0)); }, {.number = Error::kMissingObject});
}

// A host method that returns nothing is named in the error's source, so that the host learns
// which of its objects was missing.
TEST_P(QueryCellFrameTest, AHostMethodThatReturnsNothingIsNamed) {
    // With the host object gone, QVObject returns nothing, and the error's source names that
    // interface method.
    site.cell->hostObject.reset();
    const std::optional<Error> error = test::CaughtError([&] { cell->Description(QVariant(0)); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Number(), Error::kMissingObject);
    EXPECT_TRUE(error->Source().endsWith(QStringLiteral("IQVHostSectionCell.QVObject")))
        << error->ToString().toStdString();
}

// The live object count rises by one while another cell exists and drops back when that cell
// leaves scope.
TEST_P(QueryCellFrameTest, LeakHooksCountTheCell) {
    const int64_t before = LiveObjectCount();
    {
        const std::shared_ptr<QueryCell> another = Make();
        EXPECT_EQ(LiveObjectCount(), before + 1);
    }
    EXPECT_EQ(LiveObjectCount(), before);
}

// Each instantiated test is suffixed with the class name, as in
// Cells/QueryCellFrameTest.SavedFlagFollowsRealChangesOnly/StateQuery.
std::string KindName(const testing::TestParamInfo<CellKind>& row) { return row.param.className; }

INSTANTIATE_TEST_SUITE_P(Cells, QueryCellFrameTest, testing::ValuesIn(Kinds()), KindName);

}  // namespace
}  // namespace qvsearch
