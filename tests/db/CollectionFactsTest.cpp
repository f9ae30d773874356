#include <QDateTime>
#include <QString>
#include <QStringList>

#include "host/db/SchemaInstaller.h"
#include "support/DatabaseTest.h"

namespace qvsearch::host {
namespace {

const QString kSource = QStringLiteral("CollectionFactsTest");

// One line per row, its values separated by spaces, NULL as "-". A date is read as a date-time
// from a column declared as one and as text from an aggregate on SQLite: both as UTC text.
QString Lines(const SqlResult& result) {
    QStringList rows;
    for (const SqlResult::Row& row : result.Rows()) {
        QStringList values;
        for (const QVariant& value : row) {
            if (value.isNull()) {
                values << QStringLiteral("-");
            } else if (value.typeId() == QMetaType::QDateTime) {
                values << value.toDateTime().toUTC().toString(
                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            } else {
                values << value.toString();
            }
        }
        rows << values.join(QLatin1Char(' '));
    }
    return rows.join(QLatin1Char('\n'));
}

// The facts of every collection that has versions, by their definition over qva_versions, as
// "collection first-key created last-edit-key modified first-action first-transition" rows.
QString FactsByDefinition(Database& database) {
    const QString of = QStringLiteral("w.collection_key = c.collection_key");
    const SqlResult result = database.Run(
        QStringLiteral("SELECT c.collection_key,"
                       " (SELECT MIN(w.primary_key) FROM qva_versions w WHERE %1),"
                       " (SELECT v.action_date FROM qva_versions v WHERE v.primary_key ="
                       "  (SELECT MIN(w.primary_key) FROM qva_versions w WHERE %1)),"
                       " (SELECT MAX(w.primary_key) FROM qva_versions w WHERE %1"
                       "  AND w.transition_type_key IS NULL),"
                       " (SELECT v.action_date FROM qva_versions v WHERE v.primary_key ="
                       "  (SELECT MAX(w.primary_key) FROM qva_versions w WHERE %1"
                       "   AND w.transition_type_key IS NULL)),"
                       " (SELECT MIN(w.action_date) FROM qva_versions w WHERE %1),"
                       " (SELECT MIN(w.action_date) FROM qva_versions w WHERE %1"
                       "  AND w.transition_type_key IS NOT NULL)"
                       " FROM (SELECT DISTINCT collection_key FROM qva_versions) c ORDER BY 1")
            .arg(of),
        {}, kSource);
    return Lines(result);
}

// The rows the triggers keep, in the same form.
QString KeptFacts(Database& database) {
    const SqlResult result = database.Run(
        QStringLiteral("SELECT collection_key, first_version_key, created, last_edit_key,"
                       " modified, first_action, first_transition FROM qv_collection_facts"
                       " ORDER BY 1"),
        {}, kSource);
    return Lines(result);
}

// Versions of collections 100 and 101 as another program would write them, in plain SQL:
// keys not in date order, transitions (type 7) among edits.
const char* const kVersions =
    "INSERT INTO qva_versions(primary_key, collection_key, action_date, user_key,"
    " transition_type_key) VALUES"
    " (10, 100, '2024-03-01 10:00:00', 1, NULL),"
    " (11, 100, '2024-03-02 10:00:00', 1, 7),"
    " (12, 100, '2024-03-03 10:00:00', 1, NULL),"
    " (13, 101, '2024-02-01 09:00:00', 1, 7),"
    " (14, 101, '2024-01-15 09:00:00', 1, NULL)";

class CollectionFactsTest : public test::DatabaseTest {};

TEST_P(CollectionFactsTest, EveryWriteOfVersionsKeepsTheFacts) {
    struct Step {
        const char* what;
        const char* sql;
        // The kept row of collection 100 after the step ("" when it has none), one fact that
        // does not depend on the definition query.
        const char* collection100;
    };
    const Step steps[] = {
        {"versions inserted", kVersions, "100 10"},
        {"an earlier key inserted",
         "INSERT INTO qva_versions(primary_key, collection_key, action_date, user_key,"
         " transition_type_key) VALUES (5, 100, '2024-05-01 00:00:00', 2, NULL)",
         "100 5"},
        {"a later transition inserted",
         "INSERT INTO qva_versions(primary_key, collection_key, action_date, user_key,"
         " transition_type_key) VALUES (20, 100, '2023-12-31 23:00:00', 2, 7)",
         "100 5"},
        {"a date changed",
         "UPDATE qva_versions SET action_date = '2022-01-01 00:00:00' WHERE primary_key = 12",
         "100 5"},
        {"an edit made a transition",
         "UPDATE qva_versions SET transition_type_key = 7 WHERE primary_key = 12", "100 5"},
        {"a version moved to another collection",
         "UPDATE qva_versions SET collection_key = 101 WHERE primary_key = 5", "100 10"},
        {"the first version deleted", "DELETE FROM qva_versions WHERE primary_key = 10", "100 11"},
        {"the only edit deleted", "DELETE FROM qva_versions WHERE primary_key = 14", "100 11"},
        {"every version of a collection deleted",
         "DELETE FROM qva_versions WHERE collection_key = 100", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Db().Execute(QString::fromLatin1(step.sql));
        const QString kept = KeptFacts(Db());
        EXPECT_EQ(kept, FactsByDefinition(Db()));
        const QString expected = QString::fromLatin1(step.collection100);
        QString row;
        for (const QString& line : kept.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("100 "))) row = line;
        }
        if (expected.isEmpty()) {
            EXPECT_TRUE(row.isEmpty()) << row.toStdString();
        } else {
            EXPECT_TRUE(row.startsWith(expected + QLatin1Char(' '))) << row.toStdString();
        }
    }
    // Collection 101 at the end: version 13 (a transition) and version 5 (an edit) remain.
    EXPECT_TRUE(KeptFacts(Db()).contains(QStringLiteral("101 5 ")));
}

class CollectionFactsUpgradeTest : public test::DatabaseTest {
protected:
    bool WantsSchema() const override { return false; }
};

TEST_P(CollectionFactsUpgradeTest, UpgradeFillsTheFactsOfExistingVersions) {
    SchemaInstaller(Db()).Upgrade(7);
    Db().Execute(QString::fromLatin1(kVersions));
    Db().EnsureSchema();
    ASSERT_EQ(Db().SchemaVersion(), SchemaInstaller::kLatestVersion);
    const QString kept = KeptFacts(Db());
    EXPECT_EQ(kept.count(QLatin1Char('\n')), 1) << kept.toStdString();
    EXPECT_EQ(kept, FactsByDefinition(Db()));
    // And the triggers keep them from then on.
    Db().Execute(QStringLiteral("DELETE FROM qva_versions WHERE primary_key = 13"));
    EXPECT_EQ(KeptFacts(Db()), FactsByDefinition(Db()));
    EXPECT_TRUE(KeptFacts(Db()).contains(QStringLiteral("101 14 ")));
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(CollectionFactsTest);
QVSEARCH_INSTANTIATE_DATABASE_TEST(CollectionFactsUpgradeTest);

}  // namespace
}  // namespace qvsearch::host
