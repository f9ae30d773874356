/*
 * Tests, against the test database, the three query fields that keep their criteria in a table of
 * their own plus an audit table. A table of constants records what differs between the fields:
 * class names, table names, XML names, and the exact INSERT texts expected. The fixture's
 * ForEachField runs a test body once per field, giving each a fresh field and a reset host cell,
 * and ends the field afterwards. Helpers write rows by hand and read a cell's XML back. The tests
 * then check the statements issued, the rows left behind, version keys taken from audit actions,
 * history reads, a prefixed audit table, the host path in other access modes, and data handed in
 * directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cells/CollectionQuery.h"
#include "cells/CollectionTypeQuery.h"
#include "cells/JoinType.h"
#include "cells/StateQuery.h"
#include "fields/CollectionQueryFactory.h"
#include "fields/CollectionTypeField.h"
#include "fields/StateQueryField.h"
#include "qvsearch/Error.h"
#include "support/CellDatabaseTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch {
namespace {

using test::CellDatabaseTest;
using test::Xml;
using test::XmlText;

// The three fields with a criteria table, as one table of what differs between them.
struct TableField {
    // Used for the trace, and compared with the field's TypeName where one field behaves
    // differently.
    const char* className;
    std::function<std::shared_ptr<QueryField>()> make;
    // The TypeName the field's cells must report.
    const char* cellClass;
    // The table of current rows, spelled as the field's statements spell it.
    const char* table;
    // Spelled without the host's audit prefix: the version query puts AuditTablePrefix in front of
    // it.
    const char* auditTable;
    const char* element;        // the cell's XML element name
    const char* setTarget;      // an attribute that sets a text criterion to "%1"
    const char* readTarget;     // the column of that criterion
    const char* defaultInsert;  // the default row of section 12, field 7
    const char* copy;           // copying section 12 to 13 for field 7
    const char* extraColumns;   // further NOT NULL columns for a hand-written row
    // One value fewer than extraColumns, because WriteRow binds the last column, the target, as
    // ":target".
    const char* extraValues;
};

// The collection query field: its default row leaves both name targets and both time zone biases
// out, and its copy lists every column.
const TableField kCollection = {
    "CollectionQueryFactory",
    [] { return std::make_shared<CollectionQueryFactory>(); },
    "CollectionQuery",
    "ELN_collection_queries",
    "QVA_collection_queries",
    "collectionQuery",
    "nameTarget",
    "name_target",
    "INSERT INTO ELN_collection_queries(section_key, field_key, is_name_search, name_comparison, "
    "is_owners_name_search, owners_name_comparison, is_creation_date_search, "
    "creation_date_comparison, is_modified_date_search, modified_date_comparison, "
    "creation_date_target, modified_date_target) VALUES(12, 7, 0, 'is', 0, 'is', 0, 'is', 0, 'is' "
    ", NULL, NULL)",
    "INSERT INTO ELN_collection_queries(section_key, field_key, is_name_search, name_comparison, "
    "name_target, is_owners_name_search, owners_name_comparison, owners_name_target, "
    "is_creation_date_search, creation_date_comparison, creation_date_target, "
    "creation_target_time_zone_bias, is_modified_date_search, modified_date_comparison, "
    "modified_date_target, modified_target_time_zone_bias) SELECT 13, 7, is_name_search, "
    "name_comparison, name_target, is_owners_name_search, owners_name_comparison, "
    "owners_name_target, is_creation_date_search, creation_date_comparison, "
    "creation_date_target, creation_target_time_zone_bias, is_modified_date_search, "
    "modified_date_comparison, modified_date_target, modified_target_time_zone_bias FROM "
    "ELN_collection_queries WHERE section_key = 12 AND field_key = 7",
    "is_name_search, is_owners_name_search, is_creation_date_search, is_modified_date_search, "
    "name_target",
    "0, 0, 0, 0"};

// The state query field: its default row leaves target_name out, so it reads back with no target.
const TableField kState = {
    "StateQueryField",
    [] { return std::make_shared<StateQueryField>(); },
    "StateQuery",
    "ELN_state_queries",
    "QVA_state_queries",
    "stateQuery",
    "targetName",
    "target_name",
    "INSERT INTO ELN_state_queries(section_key, field_key, is_search, name_comparison, "
    "target_date, time_zone_bias) VALUES(12, 7, 0, 'is' , NULL, NULL)",
    "INSERT INTO ELN_state_queries(section_key, field_key, is_search, name_comparison, "
    "target_name, target_date, time_zone_bias) SELECT 13, 7, is_search, name_comparison, "
    "target_name, target_date, time_zone_bias FROM ELN_state_queries WHERE section_key = 12 AND "
    "field_key = 7",
    "is_search, target_name",
    "0"};

// The collection type field: its default row has only the search flag and the comparison.
const TableField kCollectionType = {
    "CollectionTypeField",
    [] { return std::make_shared<CollectionTypeField>(); },
    "CollectionTypeQuery",
    "ELN_collection_type_queries",
    "QVA_collection_type_queries",
    "collectionTypeQuery",
    "targetName",
    "target_name",
    "INSERT INTO ELN_collection_type_queries(section_key, field_key, is_search, name_comparison) "
    "VALUES(12, 7, 0, 'is' )",
    "INSERT INTO ELN_collection_type_queries(section_key, field_key, is_search, name_comparison, "
    "target_name) SELECT 13, 7, is_search, name_comparison, target_name FROM "
    "ELN_collection_type_queries WHERE section_key = 12 AND field_key = 7",
    "is_search, target_name",
    "0"};

// ForEachField runs the fields in this order, and the traces show which one failed.
const TableField* const kTableFields[] = {&kCollection, &kState, &kCollectionType};

// Every test runs for each of the three fields on one database: their tables are apart, so a
// field's rows never meet another's.
class TableFieldTest : public CellDatabaseTest {
protected:
    // Ends a field still open, for example when an exception left ForEachField before its own
    // EndField call.
    void TearDown() override {
        EndField();
        CellDatabaseTest::TearDown();
    }

    void ForEachField(const std::function<void()>& body) {
        for (const TableField* kind : kTableFields) {
            SCOPED_TRACE(kind->className);
            mKind = kind;
            // Tests set a history action or attach a cell to the host cell; clearing both keeps
            // one field's state from reaching the next field, which must start on the current row
            // with no cell.
            site.cell->historyAction.reset();
            site.cell->object.reset();
            field = kind->make();
            field->Initialize(framework, site.field, DataArg());
            // The host field's tag is pointed at the field under test before the body runs.
            site.field->tag = field;
            body();
            EndField();
        }
    }

    void EndField() {
        if (field) field->Terminate();
        field.reset();
    }

    // Valid only inside a ForEachField body; it dereferences the current row's pointer.
    const TableField& F() const { return *mKind; }
    // The lowercase names are used in hand-written SQL; checks of recorded statements compare
    // against the names as spelled in the row.
    QString Table() const { return QString::fromLatin1(F().table).toLower(); }
    QString Audit() const { return QString::fromLatin1(F().auditTable).toLower(); }

    // A hand-written row (or audit row) of section s, field f whose text criterion is target.
    void WriteRow(const QString& table, int32_t s, int32_t f, const QString& target,
                  std::optional<int32_t> action = std::nullopt) {
        // For the state field and action 25, this yields columns "section_key, field_key,
        // action_key, is_search, target_name" and values "12, 7, 25, 0, :target".
        const QString columns = QStringLiteral("section_key, field_key, ") +
                                (action ? QStringLiteral("action_key, ") : QString()) +
                                QString::fromLatin1(F().extraColumns);
        const QString values = QStringLiteral("%1, %2, ").arg(s).arg(f) +
                               (action ? QStringLiteral("%1, ").arg(*action) : QString()) +
                               QString::fromLatin1(F().extraValues) + QStringLiteral(", :target");
        // The target is bound rather than spliced into the text, so quotes and semicolons in it
        // reach the row unchanged.
        Db().Execute("INSERT INTO " + table + "(" + columns + ") VALUES(" + values + ")",
                     {{QStringLiteral(":target"), target}});
    }

    QString CellXml(const std::shared_ptr<IQVSectionCell>& cell) {
        pugi::xml_document document;
        pugi::xml_node parent = document.append_child("p");
        cell->QVObject()->XMLAppendData(parent, QStringLiteral("storage"));
        return XmlText(parent.first_child());
    }

    // A cell whose element has no such attribute yields an empty string, because pugixml returns
    // "" for a missing attribute; that is how "no target" is checked.
    QString Target(const std::shared_ptr<IQVSectionCell>& cell) {
        pugi::xml_document document;
        pugi::xml_node parent = document.append_child("p");
        cell->QVObject()->XMLAppendData(parent, QStringLiteral("storage"));
        return QString::fromUtf8(parent.first_child().attribute(F().setTarget).value());
    }

    // The document is returned on the heap, so the element taken from it in the caller stays valid
    // until the end of that full expression.
    std::unique_ptr<pugi::xml_document> TargetElement(const QString& target) {
        auto document = std::make_unique<pugi::xml_document>();
        document->append_child(F().element).append_attribute(F().setTarget) =
            target.toUtf8().constData();
        return document;
    }

    std::shared_ptr<QueryField> field;

private:
    const TableField* mKind = nullptr;
};

TEST_P(TableFieldTest, InitializeInsertsTheDefaultRow) {
    ForEachField([&] {
        Recorder().Clear();
        // The default row is written inside an action, so the audit table gains a row for it as
        // well.
        InAction([&] { field->InitializeSectionCellData(12); });
        ASSERT_EQ(Recorder().statements.size(), 1);
        EXPECT_EQ(Recorder().statements[0], F().defaultInsert);
        const auto cell = field->QVSectionCell(site.cell, DataArg());
        EXPECT_EQ(cell->TypeName(), F().cellClass);
        EXPECT_EQ(Target(cell), QString()) << "no target in the default row";
        // Only the default INSERT was recorded, yet the audit table holds one row.
        EXPECT_EQ(Rows("SELECT * FROM " + Audit()).Rows().size(), 1u);
    });
}

TEST_P(TableFieldTest, CopyTakesOnlyThisFieldsRow) {
    ForEachField([&] {
        InAction([&] {
            // Only the first row matches both section 12 and field 7; the other two check that the
            // copy filters on both keys.
            WriteRow(Table(), 12, 7, "mine");
            WriteRow(Table(), 12, 8, "other field");
            WriteRow(Table(), 14, 7, "other section");
        });
        test::TestSection source(12, nullptr, 900);
        test::TestSection target(13, nullptr, 900);
        Recorder().Clear();
        InAction([&] { field->CopySectionCellData(source, target); });
        ASSERT_EQ(Recorder().statements.size(), 1);
        EXPECT_EQ(Recorder().statements[0], F().copy);
        const host::SqlResult rows =
            Rows("SELECT field_key, " + QString::fromLatin1(F().readTarget) + " FROM " + Table() +
                 " WHERE section_key = 13");
        ASSERT_EQ(rows.Rows().size(), 1u);
        EXPECT_EQ(rows.Rows()[0][0].toInt(), 7);
        // The one row in section 13 has field key 7 and the copied target, so neither decoy was
        // taken.
        EXPECT_EQ(rows.Rows()[0][1].toString(), "mine");
    });
}

TEST_P(TableFieldTest, DeleteLeavesTheRowsAlone) {
    ForEachField([&] {
        InAction([&] { WriteRow(Table(), 12, 7, "kept"); });
        Recorder().Clear();
        // Deleting section data issues no statement, and the row written above is still there.
        field->DeleteSectionCellData(12);
        EXPECT_TRUE(Recorder().statements.isEmpty());
        EXPECT_EQ(Rows("SELECT * FROM " + Table()).Rows().size(), 1u);
    });
}

TEST_P(TableFieldTest, VersionKeysAreTheAuditActionsAscending) {
    ForEachField([&] {
        Recorder().Clear();
        // Before any audit rows exist the set is empty, and the query text and bound keys are
        // checked on that empty run.
        EXPECT_TRUE(field->CreateVersionKeySet(12).empty());
        ASSERT_EQ(Recorder().statements.size(), 1);
        EXPECT_EQ(Recorder().statements[0],
                  "SELECT action_key FROM " + Db().AuditTablePrefix() + F().auditTable +
                      " WHERE section_key = " + Marker(":sKey") +
                      " AND field_key = " + Marker(":fKey") + " ORDER BY action_key");
        EXPECT_EQ(Recorder().parameters[0],
                  (Params{{":sKey", QVariant(12)}, {":fKey", QVariant(7)}}));

        for (const int32_t action : {40, 12, 25}) {
            WriteRow(Audit(), 12, 7, QStringLiteral("at %1").arg(action), action);
        }
        // Actions written as 40, 12, 25 and 25 again, plus rows of another field and another
        // section, must come back as 12, 25, 40: sorted, each action once, decoys excluded.
        WriteRow(Audit(), 12, 7, "again at 25", 25);
        WriteRow(Audit(), 12, 8, "other field", 30);
        WriteRow(Audit(), 11, 7, "other section", 31);
        EXPECT_EQ(field->CreateVersionKeySet(12), (std::vector<int32_t>{12, 25, 40}));
    });
}

TEST_P(TableFieldTest, SavesThroughTheCellBecomeVersions) {
    ForEachField([&] {
        const auto cell = field->QVSectionCell(site.cell, DataArg());
        site.cell->object = cell->Object();
        std::vector<int32_t> actions;
        for (const char* target : {"one", "two", "three"}) {
            // InAction returns the key of the action it ran, so each save's version key is
            // collected for comparison.
            actions.push_back(InAction([&] {
                cell->QVObject()->Save(TargetElement(target)->document_element(), QVariant());
            }));
        }
        // The first save of a collection type cell writes the default row and then its values
        // in one action: two audit rows, one version.
        EXPECT_EQ(field->CreateVersionKeySet(12), actions);
        // Three saves leave three audit rows; the collection type field leaves one extra row, from
        // its first save.
        EXPECT_EQ(Rows("SELECT * FROM " + Audit()).Rows().size(),
                  F().make()->TypeName() == "CollectionTypeField" ? 4u : 3u);
    });
}

TEST_P(TableFieldTest, CurrentCellReadsTheRowOfItsSectionAndField) {
    ForEachField([&] {
        InAction([&] {
            // The quote, the non-ASCII letter, the semicolon and the percent sign must all read
            // back exactly.
            WriteRow(Table(), 12, 7, QString::fromUtf8("it's ä; 100%"));
            WriteRow(Table(), 12, 8, "other field");
        });
        Recorder().Clear();
        const auto cell = field->QVSectionCell(site.cell, DataArg());
        EXPECT_TRUE(cell->Saved());
        EXPECT_EQ(Target(cell), QString::fromUtf8("it's ä; 100%"));
        // Reading the current cell takes a single SELECT keyed on section and field, which skips
        // the field 8 row.
        ASSERT_EQ(Recorder().statements.size(), 1);
        EXPECT_EQ(Recorder().statements[0], "SELECT * FROM " + QString::fromLatin1(F().table) +
                                                " WHERE section_key = " + Marker(":sKey") +
                                                " AND field_key = " + Marker(":fKey"));
        EXPECT_EQ(Recorder().parameters[0],
                  (Params{{":sKey", QVariant(12)}, {":fKey", QVariant(7)}}));
    });
}

TEST_P(TableFieldTest, HistoryViewReadsTheNewestVersionAtTheAction) {
    ForEachField([&] {
        for (const int32_t action : {12, 25, 40}) {
            WriteRow(Audit(), 12, 7, QStringLiteral("at %1").arg(action), action);
        }
        // The decoy rows at 28 and 29 lie between 25 and 30, so only the section and field
        // conditions stop them from answering the action 30 case.
        WriteRow(Audit(), 12, 8, "other field at 28", 28);
        WriteRow(Audit(), 13, 7, "other section at 29", 29);
        struct Case {
            int32_t action;
            QString target;
        };
        // Each case gives the newest version at or before the action: 30 gives "at 25", 25 and 12
        // match exactly, 1000 gives "at 40", and 5 comes before every version, so the cell has no
        // target but is still saved.
        const Case cases[] = {{30, "at 25"},   {25, "at 25"}, {40, "at 40"},
                              {1000, "at 40"}, {12, "at 12"}, {5, QString()}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.action);
            site.cell->historyAction = c.action;
            Recorder().Clear();
            const auto cell = field->QVSectionCell(site.cell, DataArg());
            EXPECT_TRUE(cell->Saved());
            EXPECT_EQ(Target(cell), c.target);
            ASSERT_EQ(Recorder().statements.size(), 1);
            EXPECT_EQ(Recorder().statements[0],
                      "SELECT * FROM " + QString::fromLatin1(F().auditTable) + " " +
                          Db().TableAlias("t1") +
                          " WHERE action_key =  (SELECT MAX(action_key) FROM " + F().auditTable +
                          " WHERE action_key <= " + Marker(":aKey") +
                          " AND section_key = t1.section_key AND field_key = t1.field_key) AND "
                          "section_key = " +
                          Marker(":sKey") + " AND field_key = " + Marker(":fKey"));
            EXPECT_EQ(Recorder().parameters[0], (Params{{":aKey", QVariant(c.action)},
                                                        {":sKey", QVariant(12)},
                                                        {":fKey", QVariant(7)}}));
        }
    });
}

// A host that keeps the audit tables under other names says so by its prefix: the versions and
// the history view come from the tables the prefix names, never from the default ones.
TEST_P(TableFieldTest, AMappedAuditTableIsTheOneRead) {
    // The prefix is set before the field is made, so every audit statement of every field picks it
    // up.
    Recorder().reportedAuditPrefix = QStringLiteral("vendor_");
    ForEachField([&] {
        for (const int32_t action : {12, 25, 40}) {
            WriteRow(Audit(), 12, 7, QStringLiteral("at %1").arg(action), action);
        }
        // The host's table holds every version but the one of action 25.
        Db().Execute("CREATE VIEW vendor_" + Audit() + " AS SELECT * FROM " + Audit() +
                     " WHERE action_key <> 25");
        Recorder().Clear();
        EXPECT_EQ(field->CreateVersionKeySet(12), (std::vector<int32_t>{12, 40}));
        site.cell->historyAction = 30;
        EXPECT_EQ(Target(field->QVSectionCell(site.cell, DataArg())), "at 12");
        // One statement for the version keys and one for the history read.
        ASSERT_EQ(Recorder().statements.size(), 2);
        for (const QString& statement : Recorder().statements) {
            SCOPED_TRACE(statement.toStdString());
            const QString audit = QString::fromLatin1(F().auditTable);
            EXPECT_GT(statement.count(audit), 0);
            // Every mention of the audit table carries the prefix; a bare mention anywhere would
            // make the counts differ.
            EXPECT_EQ(statement.count(QStringLiteral("vendor_") + audit), statement.count(audit));
        }
    });
}

TEST_P(TableFieldTest, OtherAccessModesAskTheHostForData) {
    ForEachField([&] {
        // Mode 1 sends the request to the host as a getData command instead of issuing SQL.
        framework->accessMode = 1;
        const QString reply =
            QStringLiteral("<result><getData><%1 %2=\"from host\"/></getData></result>")
                .arg(QLatin1String(F().element), QLatin1String(F().setTarget));
        // The reply wraps one element of the cell's type with the target set, which the cell takes
        // as its data.
        framework->onCommand = [&](const pugi::xml_document&) {
            auto document = std::make_shared<pugi::xml_document>();
            EXPECT_TRUE(document->load_string(reply.toUtf8().constData()));
            return document;
        };
        Recorder().Clear();
        framework->commands.clear();
        const auto cell = field->QVSectionCell(site.cell, DataArg());
        EXPECT_TRUE(Recorder().statements.isEmpty());
        EXPECT_EQ(framework->commands,
                  QStringList{"<getData><section key=\"12\"><tag/></section></getData>"});
        EXPECT_EQ(Target(cell), "from host");
        EXPECT_TRUE(cell->Saved());

        // A reply without the cell's element leaves the cell no data.
        framework->onCommand = [](const pugi::xml_document&) {
            auto document = std::make_shared<pugi::xml_document>();
            document->append_child("result").append_child("getData");
            return document;
        };
        test::ExpectError([&] { field->QVSectionCell(site.cell, DataArg()); },
                          {.number = Error::kMissingObject});
    });
}

TEST_P(TableFieldTest, GivenDataMakesTheCellWithoutReading) {
    ForEachField([&] {
        Recorder().Clear();
        // With data handed in, the cell is built from that element, and no table or host read
        // happens.
        const auto cell =
            field->QVSectionCell(site.cell, DataArg(TargetElement("given")->document_element()));
        EXPECT_TRUE(Recorder().statements.isEmpty());
        EXPECT_EQ(Target(cell), "given");
    });
}

TEST_P(TableFieldTest, LoadSectionCellDataCreatesTheRowAndLetsTheCellStoreTheElement) {
    ForEachField([&] {
        const auto cell = field->QVSectionCell(site.cell, DataArg());
        site.cell->object = cell->Object();
        // The text holds a quote, SQL comment marks, a backslash and a non-ASCII letter; it must
        // come back verbatim after a store and a reread.
        const QString awkward = QString::fromUtf8("'; DROP TABLE eln_fields; -- \\ ß");
        InAction([&] {
            // The host cell points at the cell, so the loaded element reaches it; the cell stays
            // saved and the row is created.
            field->LoadSectionCellData(site.cell, TargetElement(awkward)->document_element());
        });
        EXPECT_TRUE(cell->Saved());
        const auto reread = field->QVSectionCell(site.cell, DataArg());
        EXPECT_EQ(Target(reread), awkward);
        EXPECT_EQ(CellXml(reread), CellXml(cell));
        // Counting eln_fields rows succeeds only if that table still exists, so a count of zero
        // shows the text was stored as data.
        EXPECT_EQ(Rows("SELECT * FROM eln_fields").Rows().size(), 0u) << "the table is still there";
        EXPECT_EQ(Rows("SELECT * FROM " + Table()).Rows().size(), 1u);
    });
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(TableFieldTest);

}  // namespace
}  // namespace qvsearch
