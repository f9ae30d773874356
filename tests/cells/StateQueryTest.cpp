/*
 * Tests the state-query search cell in two fixtures. StateQueryXmlTest builds cells from XML and
 * checks what they write back, how SetData checks and assigns values, and how TargetDayEnd turns a
 * local day and a bias in minutes into a UTC instant. StateQueryDbTest runs the SQL clause the
 * cell builds against a small seeded dataset on each database backend, and checks how Save writes
 * rows and how stored rows read back. Both fixtures use section 12, field 7, so the database
 * helpers find the cell's row by those keys. Biases follow UTC = local + bias minutes, so -60
 * means one hour ahead of UTC.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "cells/StateQuery.h"
#include "qvsearch/Error.h"
#include "support/CellDatabaseTest.h"
#include "support/ErrorExpectation.h"
#include "util/DateUtils.h"

namespace qvsearch {
namespace {

using test::At;
using test::CellDatabaseTest;
using test::MakeDate;
using test::MakeSite;
using test::TestFramework;
using test::Xml;
using test::XmlText;

// Creates a cell from the root element of the text, bound to the site's framework and cell. Create
// does not raise on unreadable attribute values; it falls back, as
// InitializeFallsBackToNoDateOrTheMachinesBias shows.
std::shared_ptr<StateQuery> FromXml(const test::CellSite& site, const QString& text) {
    const auto document = Xml(text);
    return StateQuery::Create(DataArg(document->document_element()), site.framework, site.cell);
}

// Writes the cell under a throwaway p element with the storage kind and returns only the written
// child, so the text compares directly with the XML the cell was built from.
QString WrittenXml(StateQuery& cell) {
    pugi::xml_document document;
    cell.XMLAppendData(document.append_child("p"), QStringLiteral("storage"));
    return XmlText(document.document_element().first_child());
}

// Assigns through SetData with the xml kind. Unlike Create, this path raises on unreadable values
// and leaves the cell unchanged, as XmlKindErrorsLeaveTheCellUnchanged checks.
void Apply(StateQuery& cell, const QString& xml) {
    cell.SetData(QStringLiteral("xml"), DataArg(Xml(xml)->document_element()));
}

// The number of the error operation raises; 0 when it raises none.
int32_t ErrorNumber(const std::function<void()>& operation) {
    // CaughtError gives an empty optional when nothing is raised, which maps to 0, so a test can
    // compare the result with any expected error number.
    const std::optional<Error> error = test::CaughtError(operation);
    return error ? error->Number() : 0;
}

// Sets the machine's zone for the life of the object.
class ScopedZone {
public:
    // Both the old value and whether it existed are kept, so the destructor can tell an unset TZ
    // from an empty one and restore exactly that. tzset makes the C library reread the variable at
    // once.
    explicit ScopedZone(const char* zone)
        : mOld(qgetenv("TZ")), mHadOld(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedZone() {
        // Restores the variable only if it existed before and otherwise removes it. tzset runs
        // again so that later tests see the machine's own zone.
        if (mHadOld) {
            qputenv("TZ", mOld);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    const QByteArray mOld;
    const bool mHadOld;
};

class StateQueryXmlTest : public testing::Test {
protected:
    // The keys 12 and 7 are the section and field that the database fixture's queries and inserts
    // use.
    test::CellSite site = MakeSite(std::make_shared<TestFramework>(nullptr), 12, 7);
};

TEST_F(StateQueryXmlTest, XmlRoundTripsWithAndWithoutDate) {
    // The date is local time with a bias of -60 (UTC+1). Reading and rewriting it gives the same
    // attributes in the same order, and a freshly read cell counts as saved.
    const QString dated =
        "<stateQuery isSearch=\"true\" nameComparison=\"is\" targetName=\"Closed\""
        " targetDate=\"2024-03-05 10:00:00\" timeZoneBias=\"-60\"/>";
    const auto cell = FromXml(site, dated);
    EXPECT_TRUE(cell->Saved());
    EXPECT_EQ(cell->TargetDate()->Value(), At(2024, 3, 5, 10));
    EXPECT_EQ(cell->TargetDate()->Bias(), -60);
    EXPECT_EQ(WrittenXml(*cell), dated);

    // Empty targetName and targetDate round-trip, and with no date no timeZoneBias attribute is
    // written at all.
    const QString undated =
        "<stateQuery isSearch=\"false\" nameComparison=\"contains\" targetName=\"\""
        " targetDate=\"\"/>";
    EXPECT_EQ(WrittenXml(*FromXml(site, undated)), undated);
}

TEST_F(StateQueryXmlTest, InitializeFallsBackToNoDateOrTheMachinesBias) {
    // Create falls back instead of raising. An unreadable date becomes the zero date with bias 0
    // even though a bias is given; isSearch accepts 'yes'; a missing date is the zero date; a date
    // without a bias takes the machine's current bias. Only a null data argument raises, with
    // kMissingObject.
    const auto unreadable = FromXml(site, "<stateQuery targetDate='soon' timeZoneBias='-60'/>");
    EXPECT_TRUE(IsZeroDate(unreadable->TargetDate()->Value()));
    EXPECT_EQ(unreadable->TargetDate()->Bias(), 0);
    const auto absent = FromXml(site, "<stateQuery isSearch='yes'/>");
    EXPECT_TRUE(absent->IsSearch());
    EXPECT_TRUE(IsZeroDate(absent->TargetDate()->Value()));
    const auto noBias = FromXml(site, "<stateQuery targetDate='2024-03-05 10:00:00'/>");
    EXPECT_EQ(noBias->TargetDate()->Bias(), CurrentTimeZoneBias());
    EXPECT_EQ(ErrorNumber([&] { StateQuery::Create(DataArg(), site.framework, site.cell); }),
              Error::kMissingObject);
}

TEST_F(StateQueryXmlTest, XmlKindAssignsThroughTheSetters) {
    const auto cell = FromXml(site,
                              "<stateQuery isSearch='true' nameComparison='is' targetName='Open'"
                              " targetDate='2024-03-05 10:00:00' timeZoneBias='-60'/>");
    // Kept to show that the later assignments change this date object in place rather than
    // replacing it.
    const std::shared_ptr<IQVDate> own = cell->TargetDate();
    // Assigning the values the cell already holds is no change, so Saved stays true.
    Apply(*cell,
          "<stateQuery targetName='Open' targetDate='2024-03-05 10:00:00' timeZoneBias='-60'/>");
    EXPECT_TRUE(cell->Saved());
    // Only isSearch is given, and the cell already holds true for it, so nothing changes.
    Apply(*cell, "<stateQuery isSearch='1'/>");
    EXPECT_TRUE(cell->Saved()) << "no targetDate attribute leaves the date untouched";
    EXPECT_EQ(cell->TargetDate()->Value(), At(2024, 3, 5, 10));

    // An empty targetDate clears the date to zero with bias 0 on the same object, and the cell
    // counts as changed.
    Apply(*cell, "<stateQuery targetDate=''/>");
    EXPECT_FALSE(cell->Saved());
    EXPECT_EQ(cell->TargetDate(), own);
    EXPECT_TRUE(IsZeroDate(own->Value()));
    EXPECT_EQ(own->Bias(), 0);

    // SaveCompleted marks the current values as saved, so the next checks start clean. Setting the
    // same zero date with bias 0 is then no change.
    cell->SaveCompleted(QVariant());
    cell->SetTargetDate(MakeDate(ZeroDate(), 0));
    EXPECT_TRUE(cell->Saved());
    cell->SetTargetDate(MakeDate(ZeroDate(), 60));
    EXPECT_FALSE(cell->Saved()) << "a different bias is a change";
}

TEST_F(StateQueryXmlTest, XmlKindErrorsLeaveTheCellUnchanged) {
    const auto cell = FromXml(site,
                              "<stateQuery isSearch='true' nameComparison='is' targetName='Open'"
                              " targetDate='2024-03-05 10:00:00' timeZoneBias='-60'/>");
    // Every case must leave the written XML as it was. So targetName='X', which comes before the
    // bad value in each case, must be refused together with it and not applied first.
    const QString before = WrittenXml(*cell);
    struct Case {
        const char* xml;
        int32_t number;
    };
    // A bad date raises kTypeMismatch even with a bias. A date without timeZoneBias also raises
    // kTypeMismatch here, where Create would take the machine's bias. A non-numeric bias is a type
    // mismatch and 99999 an overflow. 'perhaps' is no boolean, though Create accepts 'yes'.
    const Case cases[] = {
        {"<stateQuery targetName='X' targetDate='tomorrow' timeZoneBias='0'/>",
         Error::kTypeMismatch},
        {"<stateQuery targetName='X' targetDate='2024-03-06 00:00:00'/>", Error::kTypeMismatch},
        {"<stateQuery targetName='X' targetDate='2024-03-06 00:00:00' timeZoneBias='x'/>",
         Error::kTypeMismatch},
        {"<stateQuery targetName='X' targetDate='2024-03-06 00:00:00' timeZoneBias='99999'/>",
         Error::kOverflow},
        {"<stateQuery targetName='X' isSearch='perhaps'/>", Error::kTypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(ErrorNumber([&] { Apply(*cell, c.xml); }), c.number);
        EXPECT_EQ(WrittenXml(*cell), before);
        EXPECT_TRUE(cell->Saved());
    }
    // Besides the number, the error names XMLBoolean as its source and quotes the rejected text.
    test::ExpectError([&] { Apply(*cell, "<stateQuery isSearch='perhaps'/>"); },
                      {.source = "XMLBoolean",
                       .description = "the string \"perhaps\" is not a recognized boolean"});
}

TEST_F(StateQueryXmlTest, TargetDayEndsAtTheLocalMidnightInUtc) {
    struct Case {
        QDateTime local;
        int16_t bias;
        QDateTime end;
    };
    // The end is the next local midnight after the date, moved to UTC by adding the bias. For
    // example, 2024-03-05 12:00 with bias -330 ends at 2024-03-06 00:00 local, minus 5 h 30, which
    // is 2024-03-05 18:30 UTC. With bias 300 it ends at 05:00 on the 6th. Any time on the 5th,
    // 00:00 or 23:59, gives the same end.
    const Case cases[] = {
        {At(2024, 3, 5, 0, 0), -60, At(2024, 3, 5, 23)},
        {At(2024, 3, 5, 23, 59), -60, At(2024, 3, 5, 23)},
        {At(2024, 3, 5, 12, 0), 300, At(2024, 3, 6, 5)},
        {At(2024, 3, 5, 12, 0), -330, At(2024, 3, 5, 18, 30)},
        {At(2024, 3, 5, 12, 0), 0, At(2024, 3, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local.toString().toStdString() + " " + std::to_string(c.bias));
        const auto cell = FromXml(site, "<stateQuery/>");
        cell->SetTargetDate(MakeDate(c.local, c.bias));
        // The date set on the cell decides the result. The 'now' argument lies years earlier and
        // plays no part here.
        EXPECT_EQ(cell->TargetDayEnd(At(2000, 1, 1)), c.end);
    }
}

TEST_F(StateQueryXmlTest, NoDateSearchesAsOfTodayOnTheMachinesClock) {
    // New York makes the expected bias known: 240 in daylight time and 300 otherwise, taken at the
    // moment the test runs.
    const ScopedZone zone("America/New_York");
    ASSERT_EQ(
        CurrentTimeZoneBias(),
        QTimeZone::systemTimeZone().isDaylightTime(QDateTime::currentDateTimeUtc()) ? 240 : 300);
    // With no date the cell uses the machine's current bias. The expectations therefore add the
    // bias of the moment the test runs, not the bias of the June day searched.
    const int32_t bias = CurrentTimeZoneBias();
    const auto cell = FromXml(site, "<stateQuery isSearch='true' targetDate=''/>");
    // 03:00 UTC is still the evening before in New York: the target day is that day.
    const QDateTime now = At(2024, 6, 15, 3);
    // With bias 240, 03:00 UTC is 23:00 on the 14th locally. That local day ends at midnight
    // starting the 15th, which is 04:00 UTC, i.e. At(2024, 6, 15) plus the bias.
    EXPECT_EQ(cell->TargetDayEnd(now), AddMinutes(At(2024, 6, 15), bias));
    // 20:00 UTC is the afternoon of the same day.
    EXPECT_EQ(cell->TargetDayEnd(At(2024, 6, 15, 20)), AddMinutes(At(2024, 6, 16), bias));
    EXPECT_TRUE(IsZeroDate(cell->TargetDate()->Value())) << "the cell keeps no date";
}

// ---------------------------------------------------------------------------------------------

class StateQueryDbTest : public CellDatabaseTest {
protected:
    // Type 10 has Open at position 1 and Closed at position 2; type 40 has only Draft. Collections
    // 1 to 4 are of type 10 and collection 5 of type 40. A collection with no transition yet is in
    // its type's position-1 state, which the second half of the clause looks for.
    void SetUp() override {
        CellDatabaseTest::SetUp();
        // A failed base SetUp leaves no database to seed.
        if (HasFatalFailure()) return;
        data->AddType(10, "Task");
        data->AddState(21, 10, "Open", 1);
        data->AddState(22, 10, "Closed", 2);
        data->AddTransition(31, 10, 22);
        data->AddTransition(32, 10, 21);
        data->AddType(40, "Note");
        data->AddState(41, 40, "Draft", 1);
        for (int32_t key = 1; key <= 5; ++key) {
            data->AddCollection(key, key == 5 ? 40 : 10, QStringLiteral("c%1").arg(key));
        }
        // Times are UTC. 1 closes late on the 5th and reopens on the 7th; 2 closes half an hour
        // after 1; 3 is created just after midnight UTC on the 6th; 4 is only modified.
        data->AddVersion(1, 1, At(2024, 3, 1, 10));
        // The fourth argument is the transition the version takes: 31 leads to Closed and 32 back
        // to Open. Versions without one only create or modify.
        data->AddVersion(2, 1, At(2024, 3, 5, 22, 30), 31);
        data->AddVersion(3, 1, At(2024, 3, 7, 12), 32);
        data->AddVersion(4, 2, At(2024, 3, 1, 10));
        data->AddVersion(5, 2, At(2024, 3, 5, 23, 30), 31);
        data->AddVersion(6, 3, At(2024, 3, 6, 0, 30));
        data->AddVersion(7, 4, At(2024, 3, 1, 10));
        data->AddVersion(8, 4, At(2024, 3, 4, 10));
        data->AddVersion(9, 5, At(2024, 3, 1, 10));
    }

    std::shared_ptr<StateQuery> Cell(const QString& xml) { return FromXml(site, xml); }

    // The clause starts as 'unset', so an empty result proves that SetClause cleared it rather
    // than leaving it alone.
    QString Clause(StateQuery& cell) {
        auto command = Db().NewCommand();
        QString clause = QStringLiteral("unset");
        cell.SetClause(*command, clause);
        return clause;
    }

    // Reads the cell's stored row, if there is one, through a recordset. With no row the cell
    // takes default values, as the save test shows with IsSearch being false.
    std::shared_ptr<StateQuery> StoredCell() {
        auto row = Db().OpenParameterRecordset(
            "SELECT * FROM ELN_state_queries WHERE section_key = 12 AND field_key = 7", {});
        return StateQuery::Create(DataArg(row), framework, site.cell);
    }
};

TEST_P(StateQueryDbTest, ClauseTextIsTheStateAsOfTheEndOfTheDay) {
    // A cell that is not a search contributes no clause at all.
    const auto off = Cell(
        "<stateQuery isSearch='false' nameComparison='is' targetName='Closed'"
        " targetDate='2024-03-05 00:00:00' timeZoneBias='-60'/>");
    EXPECT_EQ(Clause(*off), QString());

    const auto cell = Cell(
        "<stateQuery isSearch='true' nameComparison='is' targetName='Closed'"
        " targetDate='2024-03-05 00:00:00' timeZoneBias='-60'/>");
    // The name test lower-cases both the column and the literal ('closed'), so an 'is' comparison
    // ignores case. e is the end of the 5th at UTC+1, 2024-03-05 23:00 UTC.
    const QString n = Db().LowerCaseFunction() + "(ELN_states.name) LIKE " +
                      Db().SqlLiteral(QStringLiteral("closed"), true);
    const QString e = Lit(At(2024, 3, 5, 23));
    const QString x = Db().IsNullTest("transition_type_key");
    // The first SELECT takes each collection's latest transition before e and keeps it when that
    // transition targets a matching state. The UNION adds collections that existed before e and
    // had no transition until e; these are in their type's position-1 state.
    const QString expected =
        "(SELECT collection_key FROM QVA_versions " + Db().TableAlias("vs1") +
        ", ELN_states, ELN_transition_types WHERE vs1.transition_type_key = "
        "ELN_transition_types.primary_key AND target_state_key = ELN_states.primary_key AND " +
        n + " AND action_date =  (SELECT MAX(action_date) FROM QVA_versions " +
        Db().TableAlias("vs2") + " WHERE action_date <" + e + " AND NOT " + x +
        " AND vs2.collection_key = vs1.collection_key)) UNION  SELECT section_set_key FROM "
        "ELN_collections, QV_collection_facts WHERE QV_collection_facts.collection_key = "
        "ELN_collections.section_set_key AND (collection_type_key IN (SELECT section_set_key FROM "
        "ELN_collection_types, ELN_states WHERE " +
        n +
        " AND ELN_states.position = 1 AND ELN_states.collection_type_key = "
        "ELN_collection_types.section_set_key)) AND (" +
        Db().IsNullTest("first_transition") + " OR first_transition >= " + e +
        ") AND first_action < " + e;
    EXPECT_EQ(Clause(*cell), expected);
}

TEST_P(StateQueryDbTest, ClausesFindTheStateAroundLocalMidnight) {
    struct Case {
        const char* attributes;
        std::set<int32_t> keys;
    };
    // With bias -60 the 5th ends at 23:00 UTC. That is after collection 1 closed at 22:30 and
    // before 2 closed at 23:30, so 2 and the unchanged 4 are still Open, while 3, created at 00:30
    // on the 6th, does not exist yet. Collection 5 is in Draft. Names compare case-insensitively,
    // so 'open', 'CLOSED' and 'AFT' all match.
    const std::vector<Case> cases = {
        // UTC+1: the 5th ends at 23:00 UTC, after 1 closed and before 2 closed.
        {"nameComparison='is' targetName='Closed' targetDate='2024-03-05 08:00:00' "
         "timeZoneBias='-60'",
         {1}},
        {"nameComparison='is' targetName='open' targetDate='2024-03-05 08:00:00' "
         "timeZoneBias='-60'",
         {2, 4}},
        // UTC-5: the 5th ends at 05:00 UTC on the 6th: both closed, 3 exists.
        {"nameComparison='is' targetName='CLOSED' targetDate='2024-03-05 23:00:00' "
         "timeZoneBias='300'",
         {1, 2}},
        {"nameComparison='is' targetName='Open' targetDate='2024-03-05 23:00:00' "
         "timeZoneBias='300'",
         {3, 4}},
        // After 1 reopened.
        {"nameComparison='is' targetName='Open' targetDate='2024-03-08 00:00:00' "
         "timeZoneBias='0'",
         {1, 3, 4}},
        {"nameComparison='starts with' targetName='Cl' targetDate='2024-03-08 00:00:00' "
         "timeZoneBias='0'",
         {2}},
        {"nameComparison='ends with' targetName='AFT' targetDate='2024-03-08 00:00:00' "
         "timeZoneBias='0'",
         {5}},
        {"nameComparison='contains' targetName='pe' targetDate='2024-03-08 00:00:00' "
         "timeZoneBias='0'",
         {1, 3, 4}},
        // Before anything existed.
        {"nameComparison='is' targetName='Open' targetDate='2024-02-01 00:00:00' "
         "timeZoneBias='0'",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto cell = Cell(QStringLiteral("<stateQuery isSearch='true' ") +
                               QString::fromUtf8(c.attributes) + QStringLiteral("/>"));
        EXPECT_EQ(data->Keys(Clause(*cell)), c.keys);
    }
}

// A host that keeps the versions under another name says so by its audit prefix; the clause
// reads that table only.
TEST_P(StateQueryDbTest, TheVersionsComeFromTheMappedTable) {
    // The reported audit prefix makes the clause read vendor_QVA_versions. The view below drops
    // version 3, the one that reopens collection 1.
    Recorder().reportedAuditPrefix = QStringLiteral("vendor_");
    // The host's table lacks the version that reopens 1 on the 7th.
    Db().Execute(
        "CREATE VIEW vendor_qva_versions AS SELECT * FROM qva_versions"
        " WHERE primary_key <> 3");
    const QString clause =
        Clause(*Cell("<stateQuery isSearch='true' nameComparison='is' targetName='Closed'"
                     " targetDate='2024-03-08 00:00:00' timeZoneBias='0'/>"));
    // vendor_QVA_versions contains QVA_versions, so equal counts of 2 mean that both reads of the
    // versions use the prefixed name and no bare one is left.
    EXPECT_EQ(clause.count(QStringLiteral("QVA_versions")), 2) << clause.toStdString();
    EXPECT_EQ(clause.count(QStringLiteral("vendor_QVA_versions")), 2) << clause.toStdString();
    // Without version 3 the reopening is missing, so as of the 8th both 1 and 2 are still closed.
    EXPECT_EQ(data->Keys(clause), (std::set<int32_t>{1, 2}));
}

TEST_P(StateQueryDbTest, NoDateSearchesAsOfNow) {
    // Every collection of the dataset is in the past: as of today 1 is open again and 2 closed.
    const auto open = Cell("<stateQuery isSearch='true' nameComparison='is' targetName='Open'/>");
    // Open now means: 1 reopened on the 7th, while 3 and 4 never left their first state.
    // Collection 5 has no state named Open.
    EXPECT_EQ(data->Keys(Clause(*open)), (std::set<int32_t>{1, 3, 4}));
    const auto closed =
        Cell("<stateQuery isSearch='true' nameComparison='is' targetName='Closed'/>");
    EXPECT_EQ(data->Keys(Clause(*closed)), (std::set<int32_t>{2}));
}

TEST_P(StateQueryDbTest, UnknownComparisonIsRefused) {
    // An unrecognized comparison is accepted when the cell is read and raises kObjectError only
    // when the clause is built.
    const auto cell = Cell("<stateQuery isSearch='true' nameComparison='matches' targetName='x'/>");
    EXPECT_EQ(ErrorNumber([&] { Clause(*cell); }), Error::kObjectError);
}

TEST_P(StateQueryDbTest, SaveInsertsWithLiteralsThenUpdatesTheRow) {
    // With no stored row the cell reads as not a search.
    const auto cell = StoredCell();
    EXPECT_FALSE(cell->IsSearch());
    Recorder().Clear();
    const auto first =
        Xml("<stateQuery isSearch='true' nameComparison='is' targetName='Closed'"
            " targetDate='2024-03-05 10:00:00' timeZoneBias='-60'/>");
    // InAction runs the save inside an action and returns its key, which the audit rows below
    // carry. The owning cell's acceptedCells count becomes 1.
    const int32_t action1 = InAction([&] { cell->Save(first->document_element(), QVariant()); });
    EXPECT_TRUE(cell->Saved());
    EXPECT_EQ(site.cell->acceptedCells, 1);
    ASSERT_EQ(Recorder().statements.size(), 2);
    // The first save reads the row, finds none and inserts with literal values. 10:00 at bias -60
    // is stored as 09:00 UTC.
    EXPECT_EQ(Recorder().statements[0],
              "SELECT * FROM ELN_state_queries WHERE section_key = 12 AND field_key = 7");
    EXPECT_EQ(Recorder().statements[1],
              "INSERT INTO ELN_state_queries(section_key, field_key, is_search, name_comparison, "
              "target_name, target_date, time_zone_bias) VALUES(12, 7, 1, 'is', 'Closed', " +
                  Lit(At(2024, 3, 5, 9)) + ", -60)");

    Recorder().Clear();
    // The name holds a quote, a percent sign, an underscore, a backslash and a semicolon.
    // targetDate='' clears the date, while the absent isSearch and nameComparison keep their
    // values.
    const auto second = Xml("<stateQuery targetName=\"It's 50%_\\;\" targetDate=''/>");
    const int32_t action2 = InAction([&] { cell->Save(second->document_element(), QVariant()); });
    ASSERT_EQ(Recorder().statements.size(), 1) << "the row is updated through the recordset";

    // The audit table keeps one row per action. The first row has the UTC date and the bias. The
    // second has the kept is_search of 1, and NULL date and bias for the cleared date.
    const host::SqlResult rows = Rows(
        "SELECT action_key, is_search, name_comparison, target_name, target_date, time_zone_bias"
        " FROM qva_state_queries WHERE section_key = 12 AND field_key = 7 ORDER BY action_key");
    ASSERT_EQ(rows.Rows().size(), 2u);
    EXPECT_EQ(rows.Rows()[0][0].toInt(), action1);
    EXPECT_EQ(rows.Rows()[0][4].toDateTime(), At(2024, 3, 5, 9));
    EXPECT_EQ(rows.Rows()[0][5].toInt(), -60);
    EXPECT_EQ(rows.Rows()[1][0].toInt(), action2);
    EXPECT_EQ(rows.Rows()[1][1].toInt(), 1);
    EXPECT_EQ(rows.Rows()[1][3].toString(), "It's 50%_\\;");
    EXPECT_TRUE(rows.Rows()[1][4].isNull());
    EXPECT_TRUE(rows.Rows()[1][5].isNull());

    // A cell read back from the row writes the same XML as the saved cell, and saving unchanged
    // values issues no statement at all.
    EXPECT_EQ(WrittenXml(*StoredCell()), WrittenXml(*cell));
    Recorder().Clear();
    cell->Save(second->document_element(), QVariant());
    EXPECT_TRUE(Recorder().statements.isEmpty());
}

TEST_P(StateQueryDbTest, AwkwardNamesSurviveTheInsertLiterals) {
    // A name made of SQL punctuation, a comment marker, a non-ASCII letter and LIKE wildcards must
    // come back exactly, and eln_states must keep its three seeded rows.
    const QString name = QString::fromUtf8("O'Brien; DROP TABLE eln_states -- ä\\%_");
    pugi::xml_document document;
    pugi::xml_node element = document.append_child("stateQuery");
    element.append_attribute("isSearch") = "true";
    element.append_attribute("targetName") = name.toUtf8().constData();
    const auto cell = StoredCell();
    InAction([&] { cell->Save(element, QVariant()); });
    EXPECT_EQ(StoredCell()->TargetName(), name);
    EXPECT_EQ(Rows("SELECT name FROM eln_states").Rows().size(), 3u);
}

TEST_P(StateQueryDbTest, StoredRowsReadBackInLocalTime) {
    struct Case {
        const char* isSearch;
        QVariant bias;
        QDateTime value;
        int16_t expectedBias;
    };
    // Stored dates are UTC and read back as UTC minus the bias, so 09:00 with -60 reads as 10:00.
    // A NULL bias with is_search 1 reads as bias 0 with the time unchanged. With is_search 0 and a
    // NULL bias the stored date reads as no date.
    const Case cases[] = {
        {"1", QVariant(-60), At(2024, 3, 5, 10), -60},
        {"1", QVariant(QMetaType(QMetaType::Int)), At(2024, 3, 5, 9), 0},
        {"0", QVariant(QMetaType(QMetaType::Int)), ZeroDate(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.isSearch) + " " + c.bias.toString().toStdString());
        InAction([&] {
            // Each case replaces the single row inside its own action.
            Db().Execute("DELETE FROM eln_state_queries");
            Db().Execute(QStringLiteral("INSERT INTO eln_state_queries(section_key, field_key, "
                                        "is_search, name_comparison, target_date, time_zone_bias)"
                                        " VALUES(12, 7, %1, 'is', :date, :bias)")
                             .arg(QLatin1String(c.isSearch)),
                         {{":date", At(2024, 3, 5, 9)}, {":bias", c.bias}});
        });
        const auto cell = StoredCell();
        EXPECT_TRUE(cell->Saved());
        EXPECT_EQ(cell->TargetName(), QString()) << "NULL reads as the empty text";
        if (IsZeroDate(c.value)) {
            EXPECT_TRUE(IsZeroDate(cell->TargetDate()->Value()));
        } else {
            EXPECT_EQ(cell->TargetDate()->Value(), c.value);
        }
        EXPECT_EQ(cell->TargetDate()->Bias(), c.expectedBias);
    }
}

// Instantiates StateQueryDbTest so that its TEST_P cases run; the parameters come from the macro.
QVSEARCH_INSTANTIATE_DATABASE_TEST(StateQueryDbTest);

}  // namespace
}  // namespace qvsearch
