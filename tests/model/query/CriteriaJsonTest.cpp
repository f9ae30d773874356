/*
 * Tests CriteriaJson, which turns a JSON object with a "sections" array into SearchCriteria and
 * writes criteria back. Describe shows the criteria as text, with AND between criteria of a
 * section and " | " between sections. A refused member raises CriteriaJsonError, whose Path names
 * the member and whose Description begins with that path. Further tests bound text length and
 * section count and check that JSON and OneLineQuery::Compile agree on the same criteria.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTimeZone>

#include "host/model/query/CriteriaJson.h"
#include "host/model/query/CriteriaJsonError.h"
#include "host/model/query/OneLineQuery.h"
#include "model/query/CriteriaText.h"
#include "support/QtPrinters.h"

namespace qvsearch::host {
namespace {

// Read fills this day in as the as-of day of a state criterion that has no asOf, as in
// "@2025-01-15".
const QDate kToday(2025, 1, 15);

QTimeZone Zone() { return QTimeZone(QByteArrayLiteral("Europe/Berlin")); }

// Bad JSON only adds a non-fatal failure; fromJson then gives a document whose object() is empty,
// so Read still runs and refuses it.
QJsonObject Json(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object();
}

// Every read in this file uses Berlin and kToday, so expected dates do not depend on the machine.
SearchCriteria Read(const char* json) {
    return CriteriaJson::Read(Json(QString::fromUtf8(json)), Zone(), kToday);
}

struct ReadCase {
    const char* json;
    const char* sections;
};

class CriteriaJsonReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(CriteriaJsonReadTest, ReadsTheSectionsOfAForm) {
    const ReadCase& c = GetParam();
    SCOPED_TRACE(c.json);
    // Catching Error turns a refused case into a failure that shows the description, instead of
    // the exception ending the test.
    try {
        EXPECT_EQ(Describe(Read(c.json)), QString::fromUtf8(c.sections));
    } catch (const Error& error) {
        ADD_FAILURE() << error.Description().toStdString();
    }
}

// With no comparison, name means contains and owner, type and created mean is; a state with no
// asOf takes kToday. "unannotated": false adds no criterion, and text that looks like SQL is kept
// as plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CriteriaJsonReadTest,
    testing::Values(
        ReadCase{R"({"sections":[{"name":{"value":"buffer"}}]})", "name contains buffer"},
        ReadCase{R"({"sections":[{"owner":{"value":"O'Brien"},"type":{"value":"Assay"}}]})",
                 "owner is O'Brien AND type is Assay"},
        ReadCase{R"({"sections":[{"name":{"comparison":"starts with","value":"EXP"},
                                  "owner":{"comparison":"ends with","value":"son"},
                                  "created":{"comparison":"is after","day":"2024-01-01"},
                                  "modified":{"comparison":"is before","day":"2024-06-30"},
                                  "state":{"comparison":"contains","value":"pprov",
                                           "asOf":"2024-06-30"},
                                  "type":{"comparison":"is","value":"Experiment"}}]})",
                 "name starts with EXP AND owner ends with son AND created is after 2024-01-01 "
                 "AND modified is before 2024-06-30 AND state contains pprov @2024-06-30 AND "
                 "type is Experiment"},
        ReadCase{R"({"sections":[{"created":{"day":"2024-02-29"}},
                                 {"state":{"value":"Approved"}}]})",
                 "created is 2024-02-29 | state is Approved @2025-01-15"},
        ReadCase{R"({"sections":[{"unannotated":true}]})", "unannotated"},
        ReadCase{R"({"sections":[{"unannotated":false,"type":{"value":"Assay"}}]})",
                 "type is Assay"},
        ReadCase{R"({"sections":[{"name":{"value":"'; DROP TABLE eln_hit_lists; --"}}]})",
                 "name contains '; DROP TABLE eln_hit_lists; --"}));

struct RefusalCase {
    const char* json;
    const char* path;
    // The expected reason only has to appear somewhere in the description.
    const char* reason;  // a part of the description
};

class CriteriaJsonRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(CriteriaJsonRefusalTest, NamesTheMemberThatIsWrong) {
    const RefusalCase& c = GetParam();
    SCOPED_TRACE(c.json);
    try {
        const SearchCriteria criteria = Read(c.json);
        // If Read accepts a case that should be refused, the failure shows what it read.
        ADD_FAILURE() << "read as " << Describe(criteria).toStdString();
    } catch (const CriteriaJsonError& error) {
        EXPECT_EQ(error.Path(), QString::fromUtf8(c.path)) << error.Description().toStdString();
        EXPECT_TRUE(error.Description().contains(QString::fromUtf8(c.reason)))
            << error.Description().toStdString();
        // The description must begin with the path and ": ", so the member is named first.
        EXPECT_TRUE(error.Description().startsWith(error.Path() + QStringLiteral(": ")));
    }
}

// An empty array and an object both count as not "an array of one section or more". Unknown
// members are refused where they stand, days must be real dates from 1000-01-01 to 9998-12-31, and
// unannotated must be the only criterion of its section.
INSTANTIATE_TEST_SUITE_P(
    Cases, CriteriaJsonRefusalTest,
    testing::Values(
        RefusalCase{R"({})", "criteria.sections", "is an array of one section or more"},
        RefusalCase{R"({"sections":[]})", "criteria.sections", "is an array"},
        RefusalCase{R"({"sections":{}})", "criteria.sections", "is an array"},
        RefusalCase{R"({"sections":[{"name":{"value":"a"}}],"join":"add"})", "criteria.join",
                    "is not a member here"},
        RefusalCase{R"({"sections":[1]})", "criteria.sections[0]", "is an object"},
        RefusalCase{R"({"sections":[{"name":{"value":"a"}},{}]})", "criteria.sections[1]",
                    "has no criteria"},
        RefusalCase{R"({"sections":[{"colour":{"value":"red"}}]})", "criteria.sections[0].colour",
                    "is not a member here"},
        RefusalCase{R"({"sections":[{"name":"buffer"}]})", "criteria.sections[0].name",
                    "is an object"},
        RefusalCase{R"({"sections":[{"name":{"comparison":"like","value":"x"}}]})",
                    "criteria.sections[0].name.comparison",
                    "\"like\" is not one of contains, is, starts with, ends with"},
        RefusalCase{R"({"sections":[{"owner":{"comparison":"is'; --","value":"x"}}]})",
                    "criteria.sections[0].owner.comparison", "is not one of"},
        RefusalCase{R"({"sections":[{"name":{"comparison":"contains"}}]})",
                    "criteria.sections[0].name.value", "is missing"},
        RefusalCase{R"({"sections":[{"type":{"value":""}}]})", "criteria.sections[0].type.value",
                    "is empty"},
        RefusalCase{R"({"sections":[{"type":{"value":5}}]})", "criteria.sections[0].type.value",
                    "is a string"},
        RefusalCase{R"({"sections":[{"name":{"value":"a","target":"b"}}]})",
                    "criteria.sections[0].name.target", "is not a member here"},
        RefusalCase{R"({"sections":[{"created":{"comparison":"is after","day":"2024-02-30"}}]})",
                    "criteria.sections[0].created.day", "\"2024-02-30\" is not a day"},
        RefusalCase{R"({"sections":[{"created":{"day":"0999-12-31"}}]})",
                    "criteria.sections[0].created.day", "(1000-01-01 to 9998-12-31)"},
        RefusalCase{R"({"sections":[{"modified":{"comparison":"is before"}}]})",
                    "criteria.sections[0].modified.day", "is missing"},
        RefusalCase{R"({"sections":[{"created":{"comparison":"contains","day":"2024-01-01"}}]})",
                    "criteria.sections[0].created.comparison",
                    "is not one of is, is before, is after"},
        RefusalCase{R"({"sections":[{"state":{"value":"Approved","asOf":"30.06.2024"}}]})",
                    "criteria.sections[0].state.asOf", "is not a day"},
        RefusalCase{R"({"sections":[{"unannotated":"yes"}]})", "criteria.sections[0].unannotated",
                    "is true or false"},
        RefusalCase{R"({"sections":[{"unannotated":true,"name":{"value":"x"}}]})",
                    "criteria.sections[0].unannotated", "search of its own"},
        RefusalCase{R"({"sections":[{"name":{"value":"x"}},{"unannotated":true}]})",
                    "criteria.sections[1].unannotated", "search of its own"}));

TEST(CriteriaJsonTest, TextsAndSectionsAreBounded) {
    // A value of exactly kMaxTextLength characters is read; one more character is refused at the
    // value's path.
    const QString longest = QString(CriteriaJson::kMaxTextLength, QLatin1Char('x'));
    const auto nameSection = [](const QString& value) {
        return QStringLiteral(R"({"name":{"value":"%1"}})").arg(value);
    };
    EXPECT_EQ(
        CriteriaJson::Read(Json(QStringLiteral(R"({"sections":[%1]})").arg(nameSection(longest))),
                           Zone(), kToday)
            .sections.size(),
        1U);
    try {
        (void)CriteriaJson::Read(
            Json(QStringLiteral(R"({"sections":[%1]})").arg(nameSection(longest + 'x'))), Zone(),
            kToday);
        ADD_FAILURE() << "a text longer than a criterion stores was read";
    } catch (const CriteriaJsonError& error) {
        EXPECT_EQ(error.Path(), QStringLiteral("criteria.sections[0].name.value"));
    }
    QStringList sections;
    // The loop runs from 0 to kMaxSections inclusive, making kMaxSections + 1 sections; the
    // expected message names 32.
    for (int i = 0; i <= OneLineQuery::kMaxSections; ++i)
        sections << nameSection(QString::number(i));
    try {
        (void)CriteriaJson::Read(
            Json(QStringLiteral(R"({"sections":[%1]})").arg(sections.join(QLatin1Char(',')))),
            Zone(), kToday);
        ADD_FAILURE() << "more sections than a query may make were read";
    } catch (const CriteriaJsonError& error) {
        EXPECT_TRUE(error.Description().contains(QStringLiteral("more than 32 sections")));
    }
}

// The JSON and the one-line query say the same criteria the same way: what a query compiles to,
// written as JSON, reads back as the same criteria, and JSON written by hand for a query reads
// as what the query compiles to.
TEST(CriteriaJsonTest, JsonAndTheOneLineQueryMeet) {
    // Compile gets the same zone and today as Read, so both give the same dates for the same text.
    OneLineQuery::Options options;
    options.zone = Zone();
    options.today = kToday;
    for (const char* text :
         {"buffer",
          "name:buffer AND (state:Approved@2024-06-30 OR "
          "created>2024-01-01)",
          "NOT created=2024-01-01 type^=Ass owner$=\"Brien\"",
          "NOT (modified<2023-01-01 AND created>=2019-06-30) state~view", "is:unannotated"}) {
        SCOPED_TRACE(text);
        const SearchCriteria compiled =
            OneLineQuery::Compile(QString::fromUtf8(text), options).Criteria();
        const QJsonObject json = CriteriaJson::Write(compiled);
        // The read back uses 2000-01-01 as today, so any day Write left out for Read to fill from
        // today would make the criteria differ.
        EXPECT_EQ(CriteriaJson::Read(json, Zone(), QDate(2000, 1, 1)), compiled)
            << QJsonDocument(json).toJson().toStdString();
    }
    // The query's AND over an OR spreads into two sections: name and state in one, name and
    // created in the other, with a name that has no comparison read as contains.
    const SearchCriteria byHand = Read(
        R"({"sections":[{"name":{"value":"buffer"},
                         "state":{"comparison":"is","value":"Approved","asOf":"2024-06-30"}},
                        {"name":{"comparison":"contains","value":"buffer"},
                         "created":{"comparison":"is after","day":"2024-01-01"}}]})");
    EXPECT_EQ(byHand,
              OneLineQuery::Compile(QStringLiteral("name:buffer AND (state:Approved@2024-06-30 OR "
                                                   "created>2024-01-01)"),
                                    options)
                  .Criteria());
}

}  // namespace
}  // namespace qvsearch::host
