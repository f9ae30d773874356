#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "host/db/Database.h"
#include "host/gui/HitListModel.h"
#include "host/gui/HitListView.h"
#include "host/gui/WindowUi.h"
#include "host/model/Framework.h"
#include "host/model/HitCollection.h"
#include "host/model/HitList.h"
#include "host/model/HostSession.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "support/DemoNotebookTest.h"
#include "support/ErrorExpectation.h"
#include "support/Screenshot.h"

namespace qvsearch::host {
namespace {

enum class Level { kCollections, kSections };

// A demo notebook whose session's hit list the test writes itself: every lab collection, or
// every live section, some of them twice when asked (a hit list may hold a row twice).
class HitListViewTest : public test::DemoNotebookTest {
protected:
    static constexpr int kCollections = 700;

    void SetUp() override {
        DemoNotebookTest::SetUp();
        mNotebook = OpenDemoNotebook(kCollections, HitListModel::kDefaultPageSize);
    }
    void TearDown() override {
        mNotebook.reset();
        DemoNotebookTest::TearDown();
    }

    void FillHits(Level level, int duplicates = 0) {
        Database& database = mNotebook->HostDatabase();
        const Params session{{QStringLiteral(":ses"), mNotebook->Session().Key()}};
        database.Run(QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = :ses"), session,
                     QStringLiteral("test"));
        const QString select =
            level == Level::kCollections
                ? QStringLiteral(
                      "SELECT :ses, section_set_key, NULL FROM eln_collections"
                      " WHERE section_set_key <> collection_type_key")
                : QStringLiteral(
                      "SELECT :ses, collection_key, primary_key FROM eln_sections"
                      " WHERE version_deleted IS NULL");
        database.Run(
            QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, section_key) ") +
                select,
            session, QStringLiteral("test"));
        if (duplicates > 0) {
            database.Run(QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, "
                                        "section_key) ") +
                             select + QStringLiteral(" ORDER BY 2, 3 LIMIT %1").arg(duplicates),
                         session, QStringLiteral("test"));
        }
    }

    std::vector<HitList::Row> SessionHits() const {
        std::vector<HitList::Row> rows;
        HitList(mNotebook->GetFramework()).Read(std::nullopt, [&](const HitList::Row& row) {
            rows.push_back(row);
        });
        return rows;
    }

    std::shared_ptr<HitCollection> Hits() const {
        return std::make_shared<HitCollection>(mNotebook->SharedFramework());
    }

    std::unique_ptr<Notebook> mNotebook;
};

TEST_P(HitListViewTest, ManyHitsReadOnlyThePagesOnScreen) {
    for (const Level level : {Level::kCollections, Level::kSections}) {
        SCOPED_TRACE(level == Level::kCollections ? "collections" : "sections");
        FillHits(level);
        const std::vector<HitList::Row> hits = SessionHits();
        ASSERT_GT(hits.size(), 700u);
        constexpr int kPage = 25;
        HitListView list(kPage);
        list.Initialize(nullptr, nullptr, mNotebook->SharedFramework());
        QTableView* const view = list.View();
        view->resize(640, 300);
        view->show();
        list.ShowSections(Hits(), 1, false, false);
        const HitListModel& model = *list.Model();
        ASSERT_EQ(model.rowCount(), static_cast<int>(hits.size()));
        // Placing the first row reads at most its page.
        EXPECT_LE(model.FetchedRows(), kPage);

        // Painting the first screen reads its pages only.
        view->grab();
        const int64_t bound = static_cast<int64_t>(model.MaxPages()) * kPage;
        EXPECT_GE(model.PagesRead(), 1);
        EXPECT_LE(model.FetchedRows(), bound);
        // To the end and back: each jump reads the pages of one screen.
        view->scrollToBottom();
        test::SaveScreenshot(view, level == Level::kCollections
                                       ? QStringLiteral("HitListView_End_Collections")
                                       : QStringLiteral("HitListView_End_Sections"));
        EXPECT_LE(model.FetchedRows(), 2 * bound);
        const QModelIndex last = model.index(model.rowCount() - 1, 0);
        EXPECT_EQ(last.data().toString(), hits.back().collection);
        EXPECT_EQ(model.RowAt(last.row())->ListKey(), hits.back().ListKey());
        view->scrollToTop();
        view->grab();
        EXPECT_LE(model.FetchedRows(), 3 * bound);
        EXPECT_LE(model.PeakHeldRows(), bound);
        EXPECT_LE(model.HeldRows(), bound);
        EXPECT_TRUE(model.LastError().isEmpty()) << model.LastError().toStdString();
    }
}

TEST_P(HitListViewTest, EveryWayOfReadingGivesTheHitListInOrder) {
    // Duplicated rows with a page of 7 put runs of equal keys across page boundaries.
    FillHits(Level::kSections, 40);
    const std::vector<HitList::Row> hits = SessionHits();
    const int rows = static_cast<int>(hits.size());
    ASSERT_GT(rows, 700);
    HitListModel model(7);
    model.SetRowsOnScreen(10);
    model.Show(Hits());
    ASSERT_EQ(model.rowCount(), rows);
    ASSERT_EQ(model.columnCount(), 6);
    const auto expectRow = [&](int row) {
        SCOPED_TRACE(row);
        const HitList::Row* const shown = model.RowAt(row);
        ASSERT_NE(shown, nullptr) << model.LastError().toStdString();
        const HitList::Row& hit = hits[static_cast<size_t>(row)];
        EXPECT_EQ(shown->ListKey(), hit.ListKey());
        EXPECT_EQ(shown->collection, hit.collection);
        EXPECT_EQ(shown->section, hit.section);
        EXPECT_EQ(shown->sectionType, hit.sectionType);
        EXPECT_EQ(shown->state, hit.state);
        EXPECT_EQ(shown->modified, hit.modified);
    };
    for (int row = 0; row < rows; ++row) expectRow(row);
    const int pages = (rows + 6) / 7;
    EXPECT_EQ(model.PagesRead(), pages);
    EXPECT_EQ(model.FetchedRows(), rows);
    // Back to the first row: the pages still held are not read again.
    for (int row = rows - 1; row >= 0; --row) expectRow(row);
    EXPECT_EQ(model.PagesRead(), 2 * pages - model.MaxPages());
    for (const int row : {rows / 2, 3, rows - 2, rows / 3, rows / 3 + 8, 0, rows - 30, 500, 497}) {
        expectRow(row);
    }
    EXPECT_LE(model.PeakHeldRows(), static_cast<int64_t>(model.MaxPages()) * 7);
    EXPECT_EQ(model.RowAt(rows), nullptr);
    EXPECT_EQ(model.RowAt(-1), nullptr);
}

TEST_P(HitListViewTest, TheCollectionTypesProvideTheSessionsHits) {
    FillHits(Level::kSections);
    const std::vector<HitList::Row> hits = SessionHits();
    const std::shared_ptr<IQVCollectionTypes> types = mNotebook->GetFramework().CollectionTypes();
    ASSERT_GT(types->Count(), 0);
    const auto provider = QueryInterface<IQVCollectionProvider>(types->Item(1));
    ASSERT_TRUE(provider);
    const std::shared_ptr<IQVCollection> collection = provider->ProvidedCollection();
    ASSERT_TRUE(std::dynamic_pointer_cast<HitCollection>(collection));
    EXPECT_EQ(collection->SectionCount(), static_cast<int32_t>(hits.size()));
    for (const int32_t position : {1, 2, static_cast<int32_t>(hits.size())}) {
        SCOPED_TRACE(position);
        const std::shared_ptr<IQVSection> section = collection->Section(position);
        ASSERT_TRUE(section);
        EXPECT_EQ(section->Key(), *hits[static_cast<size_t>(position - 1)].sectionKey);
    }
    EXPECT_EQ(collection->Section(0), nullptr);
    EXPECT_EQ(collection->Section(static_cast<int32_t>(hits.size()) + 1), nullptr);
    FillHits(Level::kCollections);
    EXPECT_EQ(collection->Section(1), nullptr);

    // Another collection is not listed.
    HitListView list;
    test::ExpectError(
        [&] { list.ShowSections(nullptr, 1, false, false); },
        {.number = Error::kObjectError, .source = QStringLiteral("HitListView::ShowSections")});
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(HitListViewTest);

TEST(WindowUiTest, ShowsAMessageBoxWithItsIconTextAndTitle) {
    WindowUi ui;
    struct IconCase {
        MessageIconEnum icon;
        QMessageBox::Icon shown;
    };
    for (const IconCase& c : {IconCase{kMessageExclamation, QMessageBox::Warning},
                              IconCase{kMessageInformation, QMessageBox::Information},
                              IconCase{kMessageCritical, QMessageBox::Critical},
                              IconCase{kMessageNone, QMessageBox::NoIcon}}) {
        SCOPED_TRACE(static_cast<int>(c.icon));
        QString text;
        QString title;
        int icon = -1;
        int buttons = 0;
        QTimer::singleShot(0, [&] {
            auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            test::SaveScreenshot(box, QStringLiteral("WindowUi_Message"));
            box->accept();
        });
        ui.ShowMessage(QStringLiteral("Sorry, it failed."), QStringLiteral("Error Resizing"),
                       c.icon);
        EXPECT_EQ(text, QStringLiteral("Sorry, it failed."));
        EXPECT_EQ(title, QStringLiteral("Error Resizing"));
        EXPECT_EQ(icon, c.shown);
        EXPECT_EQ(buttons, 1);
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<HitListView>(ui.NewSectionCtl(nullptr)));
}

}  // namespace
}  // namespace qvsearch::host
