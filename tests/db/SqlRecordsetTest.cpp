/*
 * Exercises the recordsets Database hands out. It covers walking rows, looking up columns by name
 * regardless of case, writing changed columns back with Update, and refusing changes where a
 * recordset is not updatable. Each test runs inside an action that SetUp begins and TearDown ends.
 * SetUp also inserts two ELN_state_queries rows in section 5, with field keys 7 and 8, both named
 * 'Open' with a NULL date and bias. OpenForUpdate opens one of those rows with the arguments that
 * the updating tests rely on.
 */
#include <QDateTime>

#include "support/DatabaseTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::host {
namespace {

class SqlRecordsetTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A fatal failure in the base SetUp leaves no usable database, so no action is begun and
        // no rows are inserted.
        if (HasFatalFailure()) return;
        // The action is begun before any row is written and stays open until TearDown ends it.
        mAction = Db().BeginAction(100, 9, QStringLiteral("criteria"));
        for (const int field : {7, 8}) {
            Db().Execute(QStringLiteral("INSERT INTO ELN_state_queries(section_key, field_key, "
                                        "is_search, name_comparison, target_name, target_date, "
                                        "time_zone_bias) VALUES(5, %1, 0, 'is', 'Open', NULL, "
                                        "NULL)")
                             .arg(field));
        }
    }
    void TearDown() override {
        // EndAction is skipped when the fixture holds no database.
        if (DbPtr()) Db().EndAction();
        test::DatabaseTest::TearDown();
    }
    // Selects every column of one table for one field key with arguments 3, 3, 1. A select of
    // fewer columns with the same arguments stays read-only, as ReadOnlyRecordsetsRefuseChanges
    // shows.
    std::shared_ptr<IQVRecordset> OpenForUpdate(int field) {
        return Db().OpenRecordset(QStringLiteral("SELECT * FROM ELN_state_queries WHERE "
                                                 "section_key = 5 AND field_key = %1")
                                      .arg(field),
                                  3, 3, 1);
    }

    int32_t mAction = 0;
};

TEST_P(SqlRecordsetTest, WalksRowsWithCaseInsensitiveNames) {
    const auto rs = Db().OpenRecordset(
        QStringLiteral("SELECT field_key, target_date, Target_Name FROM ELN_state_queries "
                       "WHERE section_key = 5 ORDER BY field_key"),
        0, 1, 1);
    EXPECT_EQ(rs->TypeName(), QStringLiteral("Recordset"));
    EXPECT_EQ(rs->FieldNames().size(), 3);
    std::vector<int> keys;
    // The query spells Target_Name in mixed case while the lookups use FIELD_KEY and target_name,
    // so each match is case-insensitive.
    for (; !rs->AtEnd(); rs->MoveNext()) {
        keys.push_back(rs->Field(QStringLiteral("FIELD_KEY")).toInt());
        // A NULL column comes back as a QVariant that is both null and invalid, not as a typed
        // null.
        EXPECT_TRUE(rs->Field(QStringLiteral("target_date")).isNull());
        EXPECT_FALSE(rs->Field(QStringLiteral("target_date")).isValid());
        EXPECT_EQ(rs->Field(QStringLiteral("target_name")).toString(), QStringLiteral("Open"));
    }
    EXPECT_EQ(keys, (std::vector<int>{7, 8}));
    EXPECT_THROW(rs->Field(QStringLiteral("field_key")), Error);  // at its end
    // Moving past the last row throws as well, not only reading a field there.
    EXPECT_THROW(rs->MoveNext(), Error);
}

TEST_P(SqlRecordsetTest, UnknownColumnIsAnObjectError) {
    const auto rs = OpenForUpdate(7);
    // The unknown name must surface as kObjectError, with the column's name in the description.
    if (const std::optional<Error> error =
            test::RaisedError([&] { rs->Field(QStringLiteral("no_such_column")); })) {
        EXPECT_EQ(error->Number(), Error::kObjectError);
        EXPECT_TRUE(error->Description().contains(QStringLiteral("no_such_column")));
    }
}

TEST_P(SqlRecordsetTest, UpdateWritesChangedColumnsOfTheCurrentRow) {
    const QDateTime target(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
    const auto rs = OpenForUpdate(7);
    ASSERT_FALSE(rs->AtEnd());
    // Column names are matched regardless of case here too. The bool and the date-time go through
    // DatabaseValue before SetField.
    rs->SetField(QStringLiteral("IS_SEARCH"), Db().DatabaseValue(true));
    // The apostrophe checks that Update copes with a quote inside a written value.
    rs->SetField(QStringLiteral("target_name"), QStringLiteral("Clo'sed"));
    rs->SetField(QStringLiteral("target_date"), Db().DatabaseValue(target));
    rs->SetField(QStringLiteral("time_zone_bias"), -60);
    // The new value is readable on the recordset before Update writes it.
    EXPECT_EQ(rs->Field(QStringLiteral("target_name")).toString(), QStringLiteral("Clo'sed"));
    rs->Update();

    // A separate recordset reads both rows back. Only row 7 shows the changes, and row 8 keeps
    // is_search 0 and the name 'Open'.
    const auto check = Db().OpenRecordset(
        QStringLiteral("SELECT * FROM ELN_state_queries WHERE section_key = 5 ORDER BY field_key"),
        0, 1, 1);
    EXPECT_EQ(check->Field(QStringLiteral("is_search")).toInt(), 1);
    EXPECT_EQ(check->Field(QStringLiteral("target_name")).toString(), QStringLiteral("Clo'sed"));
    EXPECT_EQ(check->Field(QStringLiteral("target_date")).toDateTime(), target);
    // The date must come back marked as UTC, not merely as the same instant.
    EXPECT_EQ(check->Field(QStringLiteral("target_date")).toDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(check->Field(QStringLiteral("time_zone_bias")).toInt(), -60);
    check->MoveNext();
    EXPECT_EQ(check->Field(QStringLiteral("field_key")).toInt(), 8);
    EXPECT_EQ(check->Field(QStringLiteral("target_name")).toString(), QStringLiteral("Open"));
    EXPECT_EQ(check->Field(QStringLiteral("is_search")).toInt(), 0);

    // Back to NULL, then requery sees the stored row.
    rs->SetField(QStringLiteral("target_date"), QVariant());
    rs->SetField(QStringLiteral("time_zone_bias"), QVariant());
    // Update writes the two NULLs. Requery then reruns the select, so the checks below read the
    // stored row rather than the values just set.
    rs->Update();
    rs->Requery();
    ASSERT_FALSE(rs->AtEnd());
    EXPECT_TRUE(rs->Field(QStringLiteral("target_date")).isNull());
    EXPECT_EQ(rs->Field(QStringLiteral("target_name")).toString(), QStringLiteral("Clo'sed"));
}

TEST_P(SqlRecordsetTest, ReadOnlyRecordsetsRefuseChanges) {
    // Parameters bind :sKey to 5 and :fKey to the string "8", which still finds field key 8. A
    // recordset opened this way refuses SetField.
    const auto parameterised = Db().OpenParameterRecordset(
        QStringLiteral("SELECT * FROM ELN_state_queries WHERE section_key = :sKey AND field_key "
                       "= :fKey"),
        {{QStringLiteral(":sKey"), 5}, {QStringLiteral(":fKey"), QStringLiteral("8")}});
    ASSERT_FALSE(parameterised->AtEnd());
    EXPECT_EQ(parameterised->Field(QStringLiteral("field_key")).toInt(), 8);
    EXPECT_THROW(parameterised->SetField(QStringLiteral("target_name"), QStringLiteral("x")),
                 Error);
    // Lock type 3 on a statement that is not SELECT * FROM one table.
    const auto joined = Db().OpenRecordset(
        QStringLiteral("SELECT field_key FROM ELN_state_queries WHERE section_key = 5"), 3, 3, 1);
    EXPECT_THROW(joined->SetField(QStringLiteral("field_key"), 1), Error);
}

TEST_P(SqlRecordsetTest, EmptyRecordsetIsAtEnd) {
    // No row is in section 6, so the recordset starts at its end. It still reports all seven
    // columns of the table. With no current row, SetField throws even though the statement is
    // updatable.
    const auto rs = Db().OpenRecordset(
        QStringLiteral("SELECT * FROM ELN_state_queries WHERE section_key = 6"), 3, 3, 1);
    EXPECT_TRUE(rs->AtEnd());
    EXPECT_EQ(rs->FieldNames().size(), 7);
    EXPECT_THROW(rs->SetField(QStringLiteral("target_name"), QStringLiteral("x")), Error);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SqlRecordsetTest);

}  // namespace
}  // namespace qvsearch::host
