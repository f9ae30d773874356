#include <gtest/gtest.h>

#include <QThread>
#include <cstdio>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSession.h"
#include "host/model/SearchFormBuilder.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/ChildTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::hosttest {
namespace {

using host::Notebook;

// A search cut short: on PostgreSQL by its server process ending (an administrator's
// pg_terminate_backend, a server restart), on both backends by its own program being killed. The
// user gets a clear message, the session keeps its old hits, and the next program works without
// any repair.
class LostConnectionTest : public HostModelTest {
protected:
    void SetUp() override {
        HostModelTest::SetUp();
        if (HasFatalFailure()) return;
        Db().Execute(
            QStringLiteral("INSERT INTO eln_collections(section_set_key, "
                           "collection_type_key, name, owner_key) VALUES (15, 15, "
                           "'Search', 10)"));
    }

    // The command-line search of the notebook's session with a name criterion, run.
    void SearchName(Notebook& notebook, const QString& target) {
        host::SearchFormBuilder builder(notebook);
        const auto search = builder.CommandLineSearch(host::SearchFormBuilder::Level::kCollections);
        pugi::xml_document cells;
        Parse(cells, QStringLiteral("<cells>") + NameCriteria(QStringLiteral("contains"), target) +
                         QStringLiteral("</cells>"));
        builder.SetCriteria(*FirstSection(*search), cells.document_element());
        builder.SetJoinType(*search, kJoinTypeReplace);
        search->Engine()->Search(nullptr);
    }

    QString Hits(int32_t session) {
        QStringList keys;
        const host::SqlResult rows = Db().Run(
            QStringLiteral("SELECT collection_key FROM eln_hit_lists WHERE session_key = %1"
                           " ORDER BY collection_key")
                .arg(session),
            {}, QStringLiteral("test"));
        for (const auto& row : rows.Rows()) keys << row.at(0).toString();
        return keys.join(QLatin1Char(' '));
    }
};

TEST_P(LostConnectionTest, AServerProcessEndingInASearchLeavesTheOldHits) {
    const QString session = QStringLiteral("cut");
    std::unique_ptr<Notebook> notebook = OpenNotebook(QStringLiteral("ada"), 2, session);
    SearchName(*notebook, QStringLiteral("Beta"));
    const int32_t sessionKey = notebook->Session().Key();
    ASSERT_EQ(Hits(sessionKey), QStringLiteral("31"));

    if (GetBackend() == host::Backend::kPostgres) {
        // The server process of the notebook's connection ends as the search writes its hits.
        const QVariant pid =
            notebook->HostDatabase().QueryValue(QStringLiteral("SELECT pg_backend_pid()"));
        bool terminated = false;
        notebook->HostDatabase().SetStatementObserver([&](const QString&, const QString& sql) {
            if (terminated || !sql.contains(QLatin1String("DELETE FROM ELN_hit_lists"))) return;
            terminated = true;
            Db().Run(QStringLiteral("SELECT pg_terminate_backend(:pid)"),
                     {{QStringLiteral(":pid"), pid}}, QStringLiteral("test"));
        });
        const std::optional<Error> error =
            test::RaisedError([&] { SearchName(*notebook, QStringLiteral("Alpha")); });
        EXPECT_TRUE(terminated);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->Description().contains(
            QLatin1String("the connection to the database server was lost")))
            << error->ToString().toStdString();
        notebook.reset();
        EXPECT_EQ(Hits(sessionKey), QStringLiteral("31")) << "the old hits";
    } else {
        notebook.reset();
    }
    // The next program of the session, and of another session, work as ever.
    notebook = OpenNotebook(QStringLiteral("ada"), 2, session);
    EXPECT_EQ(notebook->Session().Key(), sessionKey);
    SearchName(*notebook, QStringLiteral("Alpha"));
    EXPECT_EQ(Hits(sessionKey), QStringLiteral("30"));
    const std::unique_ptr<Notebook> other = OpenNotebook(QStringLiteral("bob"), 2, session);
    SearchName(*other, QStringLiteral("Beta"));
    EXPECT_EQ(Hits(other->Session().Key()), QStringLiteral("31"));
}

// The role of AProgramKilledInASearchLeavesTheOldOrTheNewHits's child: searches the session's
// hits back and forth until it is killed.
const test::ChildRole kKilledSearcher("killed searcher", [] {
    host::Notebook::Options options;
    options.login = QStringLiteral("ada");
    options.sessionName = test::ChildTest::ChildArgument(0);
    const std::unique_ptr<Notebook> notebook =
        Notebook::Open(test::ChildTest::ChildSettings(), options);
    host::SearchFormBuilder builder(*notebook);
    const auto search = builder.CommandLineSearch(host::SearchFormBuilder::Level::kCollections);
    for (int round = 0;; ++round) {
        pugi::xml_document cells;
        const QByteArray xml =
            QStringLiteral(
                "<cells><collectionQuery isNameSearch=\"true\" nameComparison="
                "\"contains\" nameTarget=\"%1\"/></cells>")
                .arg(round % 2 == 0 ? QStringLiteral("Alpha") : QStringLiteral("Beta"))
                .toUtf8();
        cells.load_buffer(xml.constData(), xml.size());
        builder.SetCriteria(*search->HostFormNow()->Sections().front(), cells.document_element());
        builder.SetJoinType(*search, kJoinTypeReplace);
        search->Engine()->Search(nullptr);
        std::printf("searched\n");
        std::fflush(stdout);
    }
});

// A program killed (SIGKILL) while it searches: the session's hit list is the old or the new
// one, never a mixture, and the next program of that session and of another one works.
TEST_P(LostConnectionTest, AProgramKilledInASearchLeavesTheOldOrTheNewHits) {
    const QString session = QStringLiteral("killed");
    test::ChildTest child(QStringLiteral("killed searcher"), Settings(), {session});
    for (int searched = 0; searched < 3; ++searched) {
        ASSERT_TRUE(child.WaitForLine(QStringLiteral("searched"), 60000));
    }
    QThread::msleep(7);  // somewhere in the next search
    child.Process().kill();
    ASSERT_TRUE(child.Process().waitForFinished(10000));

    std::unique_ptr<Notebook> notebook = OpenNotebook(QStringLiteral("ada"), 2, session);
    const int32_t sessionKey = notebook->Session().Key();
    const QString hits = Hits(sessionKey);
    EXPECT_TRUE(hits == QStringLiteral("30") || hits == QStringLiteral("31")) << hits.toStdString();
    // The killed program's section lock went with it (on PostgreSQL once the server has seen
    // the connection go; the command waits for its own session's lock meanwhile).
    SearchName(*notebook, QStringLiteral("experiment"));
    EXPECT_EQ(Hits(sessionKey), QStringLiteral("30"));
    const std::unique_ptr<Notebook> other = OpenNotebook(QStringLiteral("bob"), 2, session);
    SearchName(*other, QStringLiteral("Beta"));
    EXPECT_EQ(Hits(other->Session().Key()), QStringLiteral("31"));
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(LostConnectionTest);

}  // namespace
}  // namespace qvsearch::hosttest
