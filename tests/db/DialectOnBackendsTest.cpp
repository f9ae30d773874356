/*
 * Builds the statement shapes the search engine and query cells send from the database object's
 * text fragments, and runs them against a small fixed data set. SetUp fills collections, states,
 * one transition type, versions, sections and grants. NameClause and StateClause produce the
 * per-cell subqueries, and Column and Hits read results back sorted, so the row order never
 * matters. The hit-list tests walk one session's rows through replace, refine, exclude, add and
 * remove, with ELN_hit_lists_2 as scratch space emptied after each step.
 */
#include <QDateTime>
#include <algorithm>
#include <vector>

#include "support/DatabaseTest.h"

// The statement shapes the search engine and the criteria cells send, run on both backends:
// every case must give the same rows on SQLite and PostgreSQL.
namespace qvsearch::host {
namespace {

using Keys = std::vector<int>;

class DialectOnBackendsTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // If the base fixture failed fatally, the inserts are skipped so the test stops on that
        // first failure.
        if (HasFatalFailure()) return;
        // Collection type 100 with states Open (1) and Closed (2); owners of type 200.
        Exec("INSERT INTO ELN_collections VALUES(100, 100, 'Experiment', 0)");
        Exec("INSERT INTO ELN_collections VALUES(200, 200, 'Person', 0)");
        Exec("INSERT INTO ELN_collections VALUES(201, 200, 'Curie', 0)");
        Exec("INSERT INTO ELN_collections VALUES(202, 200, 'Müller', 0)");
        Exec("INSERT INTO ELN_collections VALUES(1, 100, 'Alpha', 201)");
        Exec("INSERT INTO ELN_collections VALUES(2, 100, 'Beta', 202)");
        Exec("INSERT INTO ELN_collections VALUES(3, 100, 'Gamma', 201)");
        Exec("INSERT INTO ELN_collections VALUES(4, 100, 'Größe', 202)");
        Exec("INSERT INTO ELN_states VALUES(1, 100, 'Open', 1)");
        Exec("INSERT INTO ELN_states VALUES(2, 100, 'Closed', 2)");
        Exec("INSERT INTO ELN_transition_types VALUES(1, 100, 'close', 1, 2)");
        // Versions (UTC): creations, and transitions to Closed of 1 (Feb 1) and 3 (Mar 1).
        Version(1, 1, "2024-01-01 10:00:00", false);
        Version(2, 1, "2024-02-01 10:00:00", true);
        Version(3, 2, "2024-01-05 10:00:00", false);
        Version(4, 3, "2024-01-10 10:00:00", false);
        Version(5, 3, "2024-03-01 10:00:00", true);
        Version(6, 4, "2024-04-01 10:00:00", false);
        // Sections: 31 is deleted.
        for (const auto& [key, collection, deleted] :
             std::vector<std::tuple<int, int, const char*>>{{11, 1, "NULL"},
                                                            {12, 1, "NULL"},
                                                            {21, 2, "NULL"},
                                                            {31, 3, "6"},
                                                            {32, 3, "NULL"},
                                                            {41, 4, "NULL"}}) {
            Exec(QStringLiteral("INSERT INTO ELN_sections VALUES(%1, %2, 1, 1, 's', 1, %3)")
                     .arg(key)
                     .arg(collection)
                     .arg(QLatin1String(deleted)));
        }
        // User 9 sees 1, 2 and 3 (3 through group 50); not 4.
        Exec("INSERT INTO ELN_users VALUES(9, 'ann', 'Ann', 'Author')");
        Exec("INSERT INTO ELN_groups VALUES(50, 'Lab')");
        Exec("INSERT INTO ELN_groups VALUES(60, 'Office')");
        Exec("INSERT INTO ELN_grants VALUES(1, 9)");
        Exec("INSERT INTO ELN_grants VALUES(2, 9)");
        Exec("INSERT INTO ELN_grants VALUES(3, 50)");
        Exec("INSERT INTO ELN_grants VALUES(4, 60)");
        Exec("INSERT INTO ELN_group_members VALUES(50, 9)");
    }

    // Two overloads let both plain string literals and built QStrings be executed; the char* one
    // decodes UTF-8, which the non-ASCII names in SetUp need.
    void Exec(const char* sql) { Db().Execute(QString::fromUtf8(sql)); }
    void Exec(const QString& sql) { Db().Execute(sql); }
    // Transition versions carry transition_type_key 1 and the others NULL; every version belongs
    // to user 9, and the date goes in as a UTC literal.
    void Version(int key, int collection, const char* utc, bool transition) {
        Exec(QStringLiteral("INSERT INTO QVA_versions(primary_key, collection_key, action_date, "
                            "user_key, transition_type_key) VALUES(%1, %2, %3, 9, %4)")
                 .arg(key)
                 .arg(collection)
                 .arg(Db().SqlLiteral(Utc(utc), false))
                 .arg(transition ? QStringLiteral("1") : QStringLiteral("NULL")));
    }
    // The text is parsed without a zone and then relabelled as UTC, keeping its date and time
    // fields, so 2024-02-01 10:00:00 means 10:00 UTC and not local time.
    static QDateTime Utc(const char* text) {
        QDateTime value =
            QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        value.setTimeSpec(Qt::UTC);
        return value;
    }

    // The rows of a one-column query, sorted.
    Keys Column(const QString& sql) {
        // Reads the first column by its reported name and sorts the keys, so the expected lists
        // can be written in ascending order.
        Keys keys;
        const auto rs = Db().OpenRecordset(sql, 0, 1, 1);
        for (; !rs->AtEnd(); rs->MoveNext()) keys.push_back(rs->Field(rs->FieldNames()[0]).toInt());
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // The session's hit list as "collection/section" texts, sorted.
    std::vector<QString> Hits(int session) {
        // A NULL section prints as -, so a collection-level hit reads 3/- and a section hit 1/11;
        // the text sort also orders these single-digit collection keys numerically.
        std::vector<QString> hits;
        const auto rs = Db().OpenRecordset(
            QStringLiteral("SELECT collection_key, section_key FROM ELN_hit_lists WHERE "
                           "session_key = %1")
                .arg(session),
            0, 1, 1);
        for (; !rs->AtEnd(); rs->MoveNext()) {
            const QVariant section = rs->Field(QStringLiteral("section_key"));
            hits.push_back(rs->Field(QStringLiteral("collection_key")).toString() +
                           QLatin1Char('/') +
                           (section.isNull() ? QStringLiteral("-") : section.toString()));
        }
        std::sort(hits.begin(), hits.end());
        return hits;
    }

    // The collection query cell's name clause (kind 1 framing).
    QString NameClause(const QString& contains) const {
        // Matches the lowered name against %text%, with the search text lowered in Qt. For A the
        // pattern is %a%, which Alpha, Beta and Gamma contain and Experiment, Person, Curie,
        // Müller and Größe do not.
        return QStringLiteral("SELECT section_set_key FROM ELN_collections WHERE ") +
               Db().LowerCaseFunction() + QStringLiteral("(ELN_collections.name) LIKE ") +
               Db().SqlLiteral(Db().WildcardText(0) + contains.toLower() + Db().WildcardText(0),
                               true);
    }
    // The state query cell's clause: collections whose state before `end` matches `name`.
    QString StateClause(const QString& name, const QDateTime& end) const {
        // n and l are each used in both UNION branches. l follows < with no space, which works
        // because SqlLiteral output begins with a quote or TIMESTAMP.
        const QString n = Db().LowerCaseFunction() + QStringLiteral("(ELN_states.name) LIKE ") +
                          Db().SqlLiteral(name.toLower(), true);
        const QString l = Db().SqlLiteral(end, false);
        const QString x = Db().IsNullTest(QStringLiteral("transition_type_key"));
        // The first branch takes collections whose latest transition version before end leads to a
        // state named like name. The second takes collections of a type whose position-1 state is
        // named like name, with a first action before end and no transition until end. For open at
        // Feb 15, 2 (no transition) and 3 (first transition Mar 1) pass the second branch, while 1
        // was closed Feb 1 and 4 starts Apr 1; for closed, only 1 passes the first.
        return QStringLiteral("(SELECT collection_key FROM QVA_versions ") +
               Db().TableAlias(QStringLiteral("vs1")) +
               QStringLiteral(", ELN_states, ELN_transition_types") +
               QStringLiteral(
                   " WHERE vs1.transition_type_key = ELN_transition_types.primary_key "
                   "AND target_state_key = ELN_states.primary_key") +
               QStringLiteral(" AND ") + n + QStringLiteral(" AND action_date = ") +
               QStringLiteral(" (SELECT MAX(action_date)") + QStringLiteral(" FROM QVA_versions ") +
               Db().TableAlias(QStringLiteral("vs2")) + QStringLiteral(" WHERE action_date <") + l +
               QStringLiteral(" AND NOT ") + x +
               QStringLiteral(" AND vs2.collection_key = vs1.collection_key)") +
               QStringLiteral(")") + QStringLiteral(" UNION ") +
               QStringLiteral(" SELECT section_set_key FROM ELN_collections, QV_collection_facts") +
               QStringLiteral(
                   " WHERE QV_collection_facts.collection_key = ELN_collections.section_set_key") +
               QStringLiteral(" AND (collection_type_key IN") +
               QStringLiteral(
                   " (SELECT section_set_key FROM ELN_collection_types, ELN_states "
                   "WHERE ") +
               n +
               QStringLiteral(
                   " AND ELN_states.position = 1 AND ELN_states.collection_type_key = "
                   "ELN_collection_types.section_set_key))") +
               QStringLiteral(" AND (") + Db().IsNullTest(QStringLiteral("first_transition")) +
               QStringLiteral(" OR first_transition >= ") + l +
               QStringLiteral(") AND first_action < ") + l;
    }

    const QString mInsert =
        QStringLiteral("INSERT INTO ELN_hit_lists(session_key, collection_key, section_key) ");
    // Mid-February lies between the closing of collection 1 (Feb 1) and of 3 (Mar 1), so the two
    // state searches split the collections.
    const QDateTime mMidFebruary = Utc("2024-02-15 00:00:00");
};

TEST_P(DialectOnBackendsTest, StateClauseAsUnionOperand) {
    EXPECT_EQ(Column(StateClause(QStringLiteral("Closed"), mMidFebruary)), (Keys{1}));
    EXPECT_EQ(Column(StateClause(QStringLiteral("open"), mMidFebruary)), (Keys{2, 3}));
    // Inside IN, alone (kind 2) and in parentheses (kind 1).
    const QString collections = QStringLiteral(
        "SELECT section_set_key FROM QVV_collections WHERE "
        "QVV_collections.section_set_key IN (");
    // Alone inside IN (...) the UNION is a plain subquery; wrapped in an extra pair of parentheses
    // it must still give the same rows.
    EXPECT_EQ(Column(collections + StateClause(QStringLiteral("open"), mMidFebruary) +
                     QStringLiteral(")")),
              (Keys{2, 3}));
    EXPECT_EQ(Column(collections + QStringLiteral("(") +
                     StateClause(QStringLiteral("open"), mMidFebruary) + QStringLiteral("))")),
              (Keys{2, 3}));
}

TEST_P(DialectOnBackendsTest, ClausesCombinedByIntersect) {
    const QString collections = QStringLiteral(
        "SELECT section_set_key FROM QVV_collections WHERE "
        "QVV_collections.section_set_key IN (");
    // One clause in parentheses is a subquery, not a scalar.
    EXPECT_EQ(Column(collections + QStringLiteral("(") + NameClause(QStringLiteral("A")) +
                     QStringLiteral("))")),
              (Keys{1, 2, 3}));
    // %a% gives 1, 2, 3 and open gives 2, 3, so the intersection is 2, 3.
    EXPECT_EQ(Column(collections + QStringLiteral("(") + NameClause(QStringLiteral("a")) +
                     QStringLiteral(") INTERSECT (") +
                     StateClause(QStringLiteral("open"), mMidFebruary) + QStringLiteral("))")),
              (Keys{2, 3}));
    // With the operands swapped, open gives 2, 3 and %gam% gives 3, so 3 remains. In the chain
    // below, %a% and %e% together keep only Beta, 2.
    EXPECT_EQ(
        Column(collections + QStringLiteral("(") +
               StateClause(QStringLiteral("open"), mMidFebruary) + QStringLiteral(") INTERSECT (") +
               NameClause(QStringLiteral("GAM")) + QStringLiteral("))")),
        (Keys{3}));
    // The cell's own INTERSECT chain, as one clause; and the Unicode name.
    EXPECT_EQ(Column(collections + QStringLiteral("(") + NameClause(QStringLiteral("a")) +
                     QStringLiteral(" INTERSECT ") + NameClause(QStringLiteral("e")) +
                     QStringLiteral("))")),
              (Keys{2}));
    // GRÖ is lowered in Qt to grö and the stored Größe by LOWER, so only 4 matches; both sides
    // must fold Ö the same way.
    EXPECT_EQ(Column(collections + QStringLiteral("(") + NameClause(QStringLiteral("GRÖ")) +
                     QStringLiteral("))")),
              (Keys{4}));
}

TEST_P(DialectOnBackendsTest, CollectionSearchJoins) {
    // The scratch table holds rows only inside a transaction, as in a search.
    Db().BeginTrans();
    // S: two form sections joined by UNION, NULL section keys.
    const QString s = QStringLiteral(
                          "SELECT 7, QVV_collections.section_set_key, NULL FROM QVV_collections "
                          "WHERE QVV_collections.section_set_key IN ((") +
                      NameClause(QStringLiteral("alpha")) + QStringLiteral("))") +
                      QStringLiteral(
                          " UNION SELECT 7, QVV_collections.section_set_key, NULL FROM "
                          "QVV_collections WHERE QVV_collections.section_set_key IN ((") +
                      StateClause(QStringLiteral("open"), mMidFebruary) + QStringLiteral("))");
    // copyGrouped folds the session's hits to one row per collection with a NULL section before
    // setting them aside; the Remove step copies without grouping because its rows already have
    // NULL sections.
    const QString copyGrouped = QStringLiteral(
        "INSERT INTO ELN_hit_lists_2(session_key, collection_key, section_key) SELECT "
        "session_key, collection_key, NULL FROM ELN_hit_lists WHERE session_key = :sesKey GROUP "
        "BY session_key, collection_key");
    // clear and copyGrouped name their session parameter differently, so each gets its own Params
    // below.
    const QString clear = QStringLiteral("DELETE FROM ELN_hit_lists WHERE session_key = :sKey");
    const Params session{{QStringLiteral(":sesKey"), 7}};
    const Params sKey{{QStringLiteral(":sKey"), 7}};

    // Replace.
    Exec(mInsert + s);
    // S unites alpha (1) with open at mid-February (2, 3), each row tagged with session 7 and a
    // NULL section, so replacing gives 1, 2 and 3.
    EXPECT_EQ(Hits(7), (std::vector<QString>{"1/-", "2/-", "3/-"}));

    // Refine: previous hits 2, 3, 4 intersect S.
    Db().Execute(clear, sKey);
    // The hits are set to 2 and 4 by hand; intersected with S's 1, 2, 3 they leave 2.
    Exec(mInsert + QStringLiteral("VALUES(7, 2, NULL)"));
    Exec(mInsert + QStringLiteral("VALUES(7, 4, NULL)"));
    Db().Execute(copyGrouped, session);
    Db().Execute(clear, sKey);
    Exec(mInsert +
         QStringLiteral(" SELECT session_key, ELN_hit_lists_2.collection_key, NULL FROM "
                        "ELN_hit_lists_2 INTERSECT (") +
         s + QStringLiteral(")"));
    // The scratch rows are removed so the next step's copy starts from an empty table.
    Exec(QStringLiteral("DELETE FROM ELN_hit_lists_2"));
    EXPECT_EQ(Hits(7), (std::vector<QString>{"2/-"}));

    // Exclude: S minus the previous hits (2).
    Db().Execute(copyGrouped, session);
    Db().Execute(clear, sKey);
    // S (1, 2, 3) minus the previous hit 2 leaves 1 and 3.
    Exec(mInsert + QStringLiteral("(") + s +
         QStringLiteral(") MINUS SELECT session_key, ELN_hit_lists_2.collection_key, NULL FROM "
                        "ELN_hit_lists_2"));
    Exec(QStringLiteral("DELETE FROM ELN_hit_lists_2"));
    EXPECT_EQ(Hits(7), (std::vector<QString>{"1/-", "3/-"}));

    // Add: S without what is there already; no duplicates.
    Exec(mInsert + QStringLiteral("(") + s +
         QStringLiteral(") MINUS SELECT session_key, collection_key, section_key FROM "
                        "ELN_hit_lists"));
    // S minus the current rows (1, 3) inserts only 2. Set difference treats the NULL section keys
    // of equal rows as equal, so 1 and 3 are not inserted twice.
    EXPECT_EQ(Hits(7), (std::vector<QString>{"1/-", "2/-", "3/-"}));

    // Remove: previous hits minus S.
    Exec(mInsert + QStringLiteral("VALUES(7, 4, NULL)"));
    // With 4 added the hits are 1 to 4; no GROUP BY is needed because every row already has a NULL
    // section, and 1 to 4 minus S leaves 4.
    Db().Execute(QStringLiteral("INSERT INTO ELN_hit_lists_2(session_key, collection_key, "
                                "section_key) SELECT session_key, collection_key, NULL FROM "
                                "ELN_hit_lists WHERE session_key = :sesKey"),
                 session);
    Db().Execute(clear, sKey);
    Exec(mInsert +
         QStringLiteral(" SELECT session_key, collection_key, section_key FROM ELN_hit_lists_2 "
                        "MINUS (") +
         s + QStringLiteral(")"));
    Exec(QStringLiteral("DELETE FROM ELN_hit_lists_2"));
    EXPECT_EQ(Hits(7), (std::vector<QString>{"4/-"}));
    Db().CommitTrans();
}

TEST_P(DialectOnBackendsTest, SectionSearchWithAccessView) {
    // The scratch table holds rows only inside a transaction, as in a search.
    Db().BeginTrans();
    // S: the live sections of collections named like "a" that user 9 may see.
    const QString s = QStringLiteral(
                          "SELECT 8, QVV_search_sections.collection_key, section_key FROM "
                          "QVV_search_sections, qvv_collection_access ") +
                      Db().TableAlias(QStringLiteral("v1")) +
                      QStringLiteral(
                          " WHERE QVV_search_sections.collection_key = v1.collection_key AND "
                          "v1.grantee_key = 9 AND QVV_search_sections.collection_key IN ((") +
                      NameClause(QStringLiteral("a")) + QStringLiteral("))");
    // %a% picks collections 1, 2 and 3 and grantee 9 sees all three, so S holds their sections.
    // Section 31, deleted by version 6, is absent from the expected hits.
    Exec(mInsert + s);
    EXPECT_EQ(Hits(8), (std::vector<QString>{"1/11", "1/12", "2/21", "3/32"}));

    // Refine by collection, kind 2 form: expand collection hits to sections, keep those in S.
    Exec(QStringLiteral("DELETE FROM ELN_hit_lists"));
    // Collections 1 and 4 are the previous hits; 4 is named Größe, outside S's name filter, and is
    // not granted to user 9.
    Exec(mInsert + QStringLiteral("VALUES(8, 1, NULL)"));
    Exec(mInsert + QStringLiteral("VALUES(8, 4, NULL)"));
    Exec(
        QStringLiteral("INSERT INTO ELN_hit_lists_2(session_key, collection_key, section_key) "
                       "SELECT session_key, collection_key, NULL FROM ELN_hit_lists WHERE "
                       "session_key = 8 GROUP BY session_key, collection_key"));
    Exec(QStringLiteral("DELETE FROM ELN_hit_lists WHERE session_key = 8"));
    // Each collection hit expands to its sections with no version_deleted: 11 and 12 for 1, and 41
    // for 4. Intersecting with S drops 41, leaving 1/11 and 1/12.
    Exec(mInsert +
         QStringLiteral(" SELECT session_key, ELN_hit_lists_2.collection_key, "
                        "ELN_sections.primary_key FROM ELN_hit_lists_2, ELN_sections WHERE "
                        "ELN_hit_lists_2.collection_key = ELN_sections.collection_key AND ") +
         Db().IsNullTest(QStringLiteral("ELN_sections.version_deleted")) +
         QStringLiteral(" INTERSECT (") + s + QStringLiteral(")"));
    Exec(QStringLiteral("DELETE FROM ELN_hit_lists_2"));
    EXPECT_EQ(Hits(8), (std::vector<QString>{"1/11", "1/12"}));
    Db().CommitTrans();
}

TEST_P(DialectOnBackendsTest, CreationAndModificationDateClauses) {
    // The collection query cell's date queries, from the facts the schema keeps per collection:
    // first version on Jan 5, latest non-transition version before Jan 6.
    const QString created =
        QStringLiteral("SELECT collection_key FROM QV_collection_facts WHERE created >= ") +
        Db().SqlLiteral(Utc("2024-01-05 00:00:00"), false) + QStringLiteral(" AND created < ") +
        Db().SqlLiteral(Utc("2024-01-06 00:00:00"), false);
    // Only collection 2's first version falls on Jan 5, inside the half-open range from Jan 5 to
    // Jan 6.
    EXPECT_EQ(Column(created), (Keys{2}));
    const QString modified =
        QStringLiteral("SELECT collection_key FROM QV_collection_facts WHERE modified < ") +
        Db().SqlLiteral(Utc("2024-01-06 00:00:00"), false);
    // Collection 1's last non-transition version is on Jan 1 and 2's on Jan 5; 3 (Jan 10) and 4
    // (Apr 1) are later, so the result is 1 and 2.
    EXPECT_EQ(Column(modified), (Keys{1, 2}));
    // Kind 2 framing of both in one SELECT.
    EXPECT_EQ(Column(QStringLiteral("SELECT section_set_key FROM ELN_collections WHERE "
                                    "section_set_key IN (") +
                     created + QStringLiteral(") AND section_set_key IN (") + modified +
                     QStringLiteral(")")),
              (Keys{2}));
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(DialectOnBackendsTest);

}  // namespace
}  // namespace qvsearch::host
