/*
 * Tests the join type and unannotated query fields against the test database, checking that their
 * section-level requests issue no SQL and that the cells they make are already saved. The fixture
 * creates and initializes both fields on the shared site before each test and terminates them
 * afterwards. Each test clears the statement recorder just before the calls under test, so only
 * those calls' statements are counted. The one database read checked here is the join type's
 * version lookup in the sections table.
 */
#include <gtest/gtest.h>

#include "cells/JoinType.h"
#include "cells/UnannotatedQuery.h"
#include "fields/JoinTypeField.h"
#include "fields/UnannotatedQueryField.h"
#include "qvsearch/Error.h"
#include "support/CellDatabaseTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch {
namespace {

using test::CellDatabaseTest;
using test::TestSection;
using test::Xml;

class JoinAndUnannotatedFieldsTest : public CellDatabaseTest {
protected:
    void SetUp() override {
        CellDatabaseTest::SetUp();
        // When the base setup failed fatally, the framework and site are not usable, so neither
        // field is made; TearDown copes with the null pointers this leaves.
        if (HasFatalFailure()) return;
        join = std::make_shared<JoinTypeField>();
        join->Initialize(framework, site.field, DataArg());
        unannotated = std::make_shared<UnannotatedQueryField>();
        unannotated->Initialize(framework, site.field, DataArg());
    }

    void TearDown() override {
        // Terminate runs before the pointers are dropped and before the base teardown, while the
        // framework the fields were initialized with still exists.
        if (join) join->Terminate();
        if (unannotated) unannotated->Terminate();
        join.reset();
        unannotated.reset();
        CellDatabaseTest::TearDown();
    }

    std::shared_ptr<JoinTypeField> join;
    std::shared_ptr<UnannotatedQueryField> unannotated;
};

TEST_P(JoinAndUnannotatedFieldsTest, SectionRequestsTouchNoDatabase) {
    TestSection source(12, nullptr, 900);
    TestSection target(13, nullptr, 900);
    Recorder().Clear();
    // Both fields go through the same calls as plain QueryField pointers; the trace names the
    // failing one.
    for (QueryField* field :
         {static_cast<QueryField*>(join.get()), static_cast<QueryField*>(unannotated.get())}) {
        SCOPED_TRACE(field->TypeName().toStdString());
        field->CopySectionCellData(source, target);
        field->DeleteSectionCellData(12);
        field->InitializeSectionCellData(12);
        field->Load(Xml("<x/>")->document_element());
    }
    // The unannotated field has no versions at all, and asking for them issues no statement,
    // unlike the join type below.
    EXPECT_TRUE(unannotated->CreateVersionKeySet(12).empty());
    unannotated->LoadSectionCellData(site.cell, Xml("<unannotatedQuery/>")->document_element());
    // One check covers the whole test: copy, delete, initialize and load on both fields, plus the
    // version and load calls just above, recorded nothing.
    EXPECT_TRUE(Recorder().statements.isEmpty());
}

TEST_P(JoinAndUnannotatedFieldsTest, CellsInEveryAccessMode) {
    // In every access mode, including the ones that otherwise ask the host, neither cell reads the
    // database or sends a host command.
    for (const int32_t mode : {2, 1, 0}) {
        SCOPED_TRACE(mode);
        framework->accessMode = mode;
        Recorder().Clear();
        const auto joinCell = join->QVSectionCell(site.cell, DataArg());
        ASSERT_EQ(joinCell->TypeName(), "JoinType");
        EXPECT_EQ(std::dynamic_pointer_cast<JoinType>(joinCell)->Value(), kJoinTypeReplace);
        EXPECT_TRUE(joinCell->Saved());
        EXPECT_EQ(QueryInterface<IQVCollectionQueryCell>(joinCell), nullptr)
            << "the join type contributes no clause";

        const auto unannotatedCell = unannotated->QVSectionCell(site.cell, DataArg());
        EXPECT_EQ(unannotatedCell->TypeName(), "UnannotatedQuery");
        EXPECT_TRUE(unannotatedCell->Saved());
        EXPECT_TRUE(Recorder().statements.isEmpty());
        EXPECT_TRUE(framework->commands.isEmpty());
    }
    // Data handed in with the request does not change the join type: the element's value of 4
    // still yields kJoinTypeReplace.
    const auto given =
        join->QVSectionCell(site.cell, DataArg(Xml("<joinType value='4'/>")->document_element()));
    EXPECT_EQ(std::dynamic_pointer_cast<JoinType>(given)->Value(), kJoinTypeReplace);
}

TEST_P(JoinAndUnannotatedFieldsTest, JoinTypeVersionIsTheSectionsCreation) {
    // The third argument is what comes back as section 12's only version key; section 14 is there
    // so that the WHERE clause has a row to exclude.
    data->AddSection(12, 900, 33);
    data->AddSection(14, 900, 35);
    Recorder().Clear();
    EXPECT_EQ(join->CreateVersionKeySet(12), std::vector<int32_t>{33});
    ASSERT_EQ(Recorder().statements.size(), 1);
    EXPECT_EQ(Recorder().statements[0],
              "SELECT version_created FROM ELN_sections WHERE primary_key = " + Marker(":sKey"));
    EXPECT_EQ(Recorder().parameters[0], (Params{{":sKey", QVariant(12)}}));
    // Section 13 was never added, so the lookup finds no row and the set is empty, not an error.
    EXPECT_TRUE(join->CreateVersionKeySet(13).empty());
}

TEST_P(JoinAndUnannotatedFieldsTest, JoinTypeLoadHandsTheElementToTheCell) {
    const auto cell = join->QVSectionCell(site.cell, DataArg());
    // The host cell is pointed at this cell so that LoadSectionCellData reaches it; the value
    // check below depends on that.
    site.cell->object = cell->Object();
    Recorder().Clear();
    // The element's value of 5 reaches the cell and turns it into kJoinTypeAdd, and the cell stays
    // saved without a statement being issued.
    join->LoadSectionCellData(site.cell, Xml("<joinType value='5'/>")->document_element());
    EXPECT_EQ(std::dynamic_pointer_cast<JoinType>(cell)->Value(), kJoinTypeAdd);
    EXPECT_TRUE(cell->Saved());
    EXPECT_TRUE(Recorder().statements.isEmpty());
}

// The check every field makes on a new cell, seen from a field class of the tests.
class CheckingField : public QueryField {
public:
    // QVSectionCell returns null because only the inherited check is used here; the field never
    // makes cells.
    CheckingField() : QueryField("CheckingField", "checkingField") {}
    using QueryField::CheckedCell;
    std::shared_ptr<IQVSectionCell> QVSectionCell(std::shared_ptr<IQVHostSectionCell>,
                                                  const DataArg&) override {
        return nullptr;
    }
};

TEST_P(JoinAndUnannotatedFieldsTest, AnUnsavedNewCellIsRefused) {
    const auto cell = JoinType::Create(DataArg(), framework, site.cell);
    // A saved cell passes the check and is returned as the same pointer.
    EXPECT_EQ(CheckingField::CheckedCell(cell), cell);
    cell->SetSaved(false);
    // Once the cell is marked unsaved, the same check raises this error number, with a text that
    // names the cell type.
    test::ExpectError(
        [&] { CheckingField::CheckedCell(cell); },
        {.number = -2147220991, .description = "newly initialized JoinType is not saved"});
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(JoinAndUnannotatedFieldsTest);

}  // namespace
}  // namespace qvsearch
