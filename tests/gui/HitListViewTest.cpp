/*
 * Tests the paged hit list. HitListModel reads the session's hit list from a demo notebook's
 * database a page at a time, and HitListView shows it in a QTableView. Each fixture test first
 * writes the session's hit list rows itself, reads them back with SessionHits as the expected list
 * order, and hands a fresh HitCollection to the model or view. The model's page counters then show
 * how much was read and how much is kept. Further tests cover sorting, CSV and workbook export
 * through HitListExport::Write, the details of a hit, copying and column widths, the collection
 * types' provided collection, and WindowUi's message box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <pugixml.hpp>

#include "host/db/Database.h"
#include "host/gui/HitDetailsDialog.h"
#include "host/gui/HitListExport.h"
#include "host/gui/HitListModel.h"
#include "host/gui/HitListView.h"
#include "host/gui/WindowSettings.h"
#include "host/gui/WindowUi.h"
#include "host/model/CollectionDetails.h"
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

// This chooses the rows FillHits writes: one per collection with no section, or one per live
// section.
enum class Level { kCollections, kSections };

// A demo notebook whose session's hit list the test writes itself: every lab collection, or
// every live section, some of them twice when asked (a hit list may hold a row twice).
class HitListViewTest : public test::DemoNotebookTest {
protected:
    // This is the size of the demo notebook opened in SetUp. The tests expect more than 700 hits
    // from it at either level.
    static constexpr int kCollections = 700;

    void SetUp() override {
        DemoNotebookTest::SetUp();
        mNotebook = OpenDemoNotebook(kCollections, HitListModel::kDefaultPageSize);
    }
    void TearDown() override {
        // The notebook is released before the base class tears down what it set up.
        mNotebook.reset();
        DemoNotebookTest::TearDown();
    }

    void FillHits(Level level, int duplicates = 0) {
        Database& database = mNotebook->HostDatabase();
        const Params session{{QStringLiteral(":ses"), mNotebook->Session().Key()}};
        // The session's earlier hits are deleted first, so each call replaces the list rather than
        // adding to it.
        database.Run(QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = :ses"), session,
                     QStringLiteral("test"));
        // Collection rows take section_set_key as the collection and a NULL section, skipping rows
        // whose section_set_key equals collection_type_key. Section rows take every section whose
        // version_deleted is NULL.
        const QString select =
            level == Level::kCollections
                ? QStringLiteral(
                      "SELECT :ses, section_set_key, NULL FROM eln_collections"
                      " WHERE section_set_key <> collection_type_key")
                : QStringLiteral(
                      "SELECT :ses, collection_key, primary_key FROM eln_sections"
                      " WHERE version_deleted IS NULL");
        // This is INSERT … SELECT. The bound :ses is the first selected column, so every row
        // belongs to this session.
        database.Run(
            QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, section_key) ") +
                select,
            session, QStringLiteral("test"));
        if (duplicates > 0) {
            // The first duplicates rows, ordered by collection then section key, are inserted
            // again. So n selected rows and duplicates 25 leave n + 25 rows, with 25 of them
            // present twice.
            database.Run(QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, "
                                        "section_key) ") +
                             select + QStringLiteral(" ORDER BY 2, 3 LIMIT %1").arg(duplicates),
                         session, QStringLiteral("test"));
        }
    }

    std::vector<HitList::Row> SessionHits() const {
        std::vector<HitList::Row> rows;
        // Every row the callback receives is collected, and the tests treat this order as list
        // order.
        HitList(mNotebook->GetFramework()).Read(std::nullopt, [&](const HitList::Row& row) {
            rows.push_back(row);
        });
        return rows;
    }

    std::shared_ptr<HitCollection> Hits() const {
        // Each call makes a new HitCollection, so every Show starts from its own collection.
        return std::make_shared<HitCollection>(mNotebook->SharedFramework());
    }

    // At least rows listed section hits: every live section, as often as it takes (the user
    // sees the sections of the collections granted to them).
    int64_t FillManyHits(int64_t rows) {
        Database& database = mNotebook->HostDatabase();
        const Params session{{QStringLiteral(":ses"), mNotebook->Session().Key()}};
        database.Run(QStringLiteral("DELETE FROM eln_hit_lists WHERE session_key = :ses"), session,
                     QStringLiteral("test"));
        const QString insert = QStringLiteral(
            "INSERT INTO eln_hit_lists(session_key, collection_key, section_key)"
            " SELECT :ses, collection_key, primary_key FROM eln_sections"
            " WHERE version_deleted IS NULL");
        database.Run(insert, session, QStringLiteral("test"));
        // The count after one copy decides how many copies are needed.
        const int64_t once = HitList(mNotebook->GetFramework()).Count().Listed();
        // With no live sections, copies * 0 < rows would hold forever, so the function returns at
        // once.
        if (once == 0) return 0;
        // Copies are added until the list holds at least rows hits. With once = 3000 and rows =
        // 100000, copies 1 to 33 each insert, and 34 × 3000 = 102000 stops the loop.
        for (int64_t copies = 1; copies * once < rows; ++copies) {
            database.Run(insert, session, QStringLiteral("test"));
        }
        return HitList(mNotebook->GetFramework()).Count().Listed();
    }

    // Section hits listed in model sorted by name, descending, and exported to fileName in
    // mExportDir (HitListExport::Write); the session's hits in list order.
    std::vector<HitList::Row> ExportByName(HitListModel& model, const QString& fileName) {
        // EXPECT, not ASSERT, is used because a fatal assertion cannot return from a function that
        // returns a value.
        EXPECT_TRUE(mExportDir.isValid());
        const QString path = mExportDir.filePath(fileName);
        // Duplicated rows give equal names, whose order the sort must settle by list key.
        FillHits(Level::kSections, 25);
        std::vector<HitList::Row> hits = SessionHits();
        model.Show(Hits());
        model.sort(HitListModel::kColumnName, Qt::DescendingOrder);
        // The export is written only after WaitForSort, so it sees the sorted order.
        EXPECT_TRUE(model.WaitForSort());
        // Write returns the number of hit rows written, which must be every hit.
        EXPECT_EQ(HitListExport::Write(model, path), static_cast<int64_t>(hits.size()));
        return hits;
    }

    std::unique_ptr<Notebook> mNotebook;
    // Export files go here, and the directory is removed with the fixture.
    QTemporaryDir mExportDir;
};

// The list keys of hits in the order a sort by name gives: names without regard to case, then
// as they are, then list order.
std::vector<HitList::Key> ByName(std::vector<HitList::Row> hits, bool descending) {
    // Rows are ordered by lower-cased name, then by the name as it is, then by list key. So
    // "apple" and "Apple" tie at first, and "Apple" comes before "apple" because 'A' (65) is less
    // than 'a' (97).
    std::stable_sort(hits.begin(), hits.end(), [](const HitList::Row& a, const HitList::Row& b) {
        const QString la = a.collection.toLower();
        const QString lb = b.collection.toLower();
        if (la != lb) return la < lb;
        if (a.collection != b.collection) return a.collection < b.collection;
        return a.ListKey() < b.ListKey();
    });
    // Reversing the ascending order reverses the tie-breaks too, so among equal names the larger
    // list key comes first when descending.
    if (descending) std::reverse(hits.begin(), hits.end());
    std::vector<HitList::Key> keys;
    keys.reserve(hits.size());
    for (const HitList::Row& hit : hits) keys.push_back(hit.ListKey());
    return keys;
}

TEST_P(HitListViewTest, ManyHitsReadOnlyThePagesOnScreen) {
    for (const Level level : {Level::kCollections, Level::kSections}) {
        SCOPED_TRACE(level == Level::kCollections ? "collections" : "sections");
        FillHits(level);
        const std::vector<HitList::Row> hits = SessionHits();
        ASSERT_GT(hits.size(), 700u);
        constexpr int kPage = 25;
        // With pages of 25 rows, reading more than one screen shows in the counters.
        HitListView list(kPage);
        list.Initialize(nullptr, nullptr, mNotebook->SharedFramework());
        QTableView* const view = list.View();
        view->resize(640, 300);
        view->show();
        list.ShowSections(Hits(), 1, false, false);
        const HitListModel& model = *list.Model();
        // The row count is known before the rows are read, since FetchedRows is still at most one
        // page.
        ASSERT_EQ(model.rowCount(), static_cast<int>(hits.size()));
        // Placing the first row reads at most its page.
        EXPECT_LE(model.FetchedRows(), kPage);

        // Painting the first screen reads its pages only.
        view->grab();
        // bound is all the rows the held pages can hold. With MaxPages of 4, for example, it would
        // be 100.
        const int64_t bound = static_cast<int64_t>(model.MaxPages()) * kPage;
        EXPECT_GE(model.PagesRead(), 1);
        EXPECT_LE(model.FetchedRows(), bound);
        // To the end and back: each jump reads the pages of one screen.
        view->scrollToBottom();
        test::SaveScreenshot(view, level == Level::kCollections
                                       ? QStringLiteral("HitListView_End_Collections")
                                       : QStringLiteral("HitListView_End_Sections"));
        // FetchedRows only grows. After the jump to the end it may hold at most one more screen's
        // worth of pages.
        EXPECT_LE(model.FetchedRows(), 2 * bound);
        const QModelIndex last = model.index(model.rowCount() - 1, 0);
        // The last row is compared with the last hit, so the page read at the end holds the right
        // rows.
        EXPECT_EQ(last.data().toString(), hits.back().collection);
        EXPECT_EQ(model.RowAt(last.row())->ListKey(), hits.back().ListKey());
        view->scrollToTop();
        view->grab();
        EXPECT_LE(model.FetchedRows(), 3 * bound);
        // Pages read earlier are dropped, so the rows held never exceed what MaxPages pages hold.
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
    // A page of only 7 rows makes hundreds of pages out of the list.
    HitListModel model(7);
    model.SetRowsOnScreen(10);
    model.Show(Hits());
    ASSERT_EQ(model.rowCount(), rows);
    ASSERT_EQ(model.columnCount(), HitListModel::kColumnSectionType + 1);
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
    // Reading forward row by row reads each page exactly once.
    for (int row = 0; row < rows; ++row) expectRow(row);
    // This rounds up to whole pages. 745 rows give (745 + 6) / 7 = 107 pages, since 106 pages hold
    // only 742 rows.
    const int pages = (rows + 6) / 7;
    EXPECT_EQ(model.PagesRead(), pages);
    EXPECT_EQ(model.FetchedRows(), rows);
    // Back to the first row: the pages still held are not read again.
    for (int row = rows - 1; row >= 0; --row) expectRow(row);
    // Going backward, the last MaxPages pages are still held, so only the other pages are read
    // again.
    EXPECT_EQ(model.PagesRead(), 2 * pages - model.MaxPages());
    // These rows jump back and forth, and 500 and 497 fall close to each other.
    for (const int row : {rows / 2, 3, rows - 2, rows / 3, rows / 3 + 8, 0, rows - 30, 500, 497}) {
        expectRow(row);
    }
    EXPECT_LE(model.PeakHeldRows(), static_cast<int64_t>(model.MaxPages()) * 7);
    // Rows outside 0 to rowCount - 1 give no row.
    EXPECT_EQ(model.RowAt(rows), nullptr);
    EXPECT_EQ(model.RowAt(-1), nullptr);
}

TEST_P(HitListViewTest, SortingPagesThroughAHundredThousandHitsInOrder) {
    // 100000 is the least number of hits; filled is the actual count.
    const int64_t filled = FillManyHits(100000);
    const std::vector<HitList::Row> hits = SessionHits();
    ASSERT_EQ(static_cast<int64_t>(hits.size()), filled);
    HitListView list;
    list.Initialize(nullptr, nullptr, mNotebook->SharedFramework());
    QTableView* const view = list.View();
    view->resize(900, 400);
    view->show();
    list.ShowSections(Hits(), 1, false, false);
    HitListModel& model = *list.Model();
    ASSERT_EQ(model.rowCount(), static_cast<int>(hits.size()));

    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        // As a header click sorts.
        view->sortByColumn(HitListModel::kColumnName,
                           descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        ASSERT_TRUE(model.WaitForSort()) << model.LastError().toStdString();
        ASSERT_EQ(model.SortColumn(), HitListModel::kColumnName);
        ASSERT_EQ(model.rowCount(), static_cast<int>(hits.size()));
        const std::vector<HitList::Key> expected = ByName(hits, descending);
        int wrong = 0;
        // Checking stops after five wrong rows, which keeps a broken sort from flooding the
        // output.
        for (int row = 0; row < model.rowCount() && wrong < 5; ++row) {
            const HitList::Row* const shown = model.RowAt(row);
            ASSERT_NE(shown, nullptr) << row << " " << model.LastError().toStdString();
            if (shown->ListKey() != expected[static_cast<size_t>(row)]) {
                ADD_FAILURE() << "row " << row << ": " << shown->collection.toStdString();
                ++wrong;
            }
        }
        // A page at a time, never the whole list.
        EXPECT_LE(model.PeakHeldRows(),
                  static_cast<int64_t>(model.MaxPages()) * HitListModel::kDefaultPageSize);
        view->scrollToBottom();
        test::SaveScreenshot(view, descending ? QStringLiteral("HitListView_SortedDescending")
                                              : QStringLiteral("HitListView_SortedAscending"));
    }
    // The creation dates ascending, empty ones last.
    view->sortByColumn(HitListModel::kColumnCreated, Qt::AscendingOrder);
    ASSERT_TRUE(model.WaitForSort()) << model.LastError().toStdString();
    QDateTime previous;
    // Every 997th row is sampled, so the check does not read the whole sorted list.
    for (int row = 0; row < model.rowCount(); row += 997) {
        const QDateTime created = HitList::UtcDateTime(model.RowAt(row)->created);
        ASSERT_TRUE(created.isValid()) << row;
        EXPECT_LE(previous, created) << row;
        previous = created;
    }
    // Back to list order.
    view->sortByColumn(HitListModel::kColumnKey, Qt::AscendingOrder);
    ASSERT_TRUE(model.WaitForSort());
    EXPECT_EQ(model.RowAt(model.rowCount() - 1)->ListKey(), hits.back().ListKey());
}

TEST_P(HitListViewTest, ExportWritesEveryHitInTheOrderListed) {
    HitListModel model(50);
    const std::vector<HitList::Row> hits = ExportByName(model, QStringLiteral("hits.csv"));
    const QString path = mExportDir.filePath(QStringLiteral("hits.csv"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // split leaves an empty string after the final CRLF.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(hits.size()) + 2);  // header, rows, ""
    EXPECT_EQ(lines.front(), QStringLiteral("Name,Type,Modified,Status,Owner,Created,Key,Section,"
                                            "Section Type"));
    EXPECT_TRUE(lines.back().isEmpty());
    const std::vector<HitList::Key> expected = ByName(hits, true);
    for (size_t row = 0; row < hits.size(); ++row) {
        SCOPED_TRACE(row);
        const HitList::Row& shown = *model.RowAt(static_cast<int>(row));
        ASSERT_EQ(shown.ListKey(), expected[row]);
        // The name and the key; a name with a comma or a quote is quoted.
        const QString line = lines[static_cast<qsizetype>(row) + 1];
        // A name holding a comma or a quote is written inside double quotes with each quote
        // doubled, so a"b,c becomes "a""b,c".
        const bool quoted = shown.collection.contains(QLatin1Char(',')) ||
                            shown.collection.contains(QLatin1Char('"'));
        const QString name =
            quoted ? QLatin1Char('"') +
                         QString(shown.collection).replace(QStringLiteral("\""),
                                                           QStringLiteral("\"\"")) +
                         QLatin1Char('"')
                   : shown.collection;
        EXPECT_TRUE(line.startsWith(name + QLatin1Char(','))) << line.toStdString();
        // The collection key and the section name must appear together as neighbouring fields.
        EXPECT_TRUE(line.contains(QLatin1Char(',') + QString::number(shown.collectionKey) +
                                  QLatin1Char(',') + shown.section + QLatin1Char(',')))
            << line.toStdString();
    }
}

TEST_P(HitListViewTest, AnXlsxExportHoldsEveryHitInTheOrderListed) {
    HitListModel model(50);
    const std::vector<HitList::Row> hits = ExportByName(model, QStringLiteral("hits.XLSX"));
    const QString path = mExportDir.filePath(QStringLiteral("hits.XLSX"));
    // The directory holds only the workbook, so no temporary file is left beside it.
    EXPECT_EQ(QDir(mExportDir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("hits.XLSX")})
        << "nothing but the workbook is left";

    // The sheet as a spreadsheet reads it: one row per hit after the header, its cells texts.
    QProcess unzip;
    // unzip -p prints the sheet's XML to standard output, and the test needs the unzip program on
    // the path.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    pugi::xml_document sheet;
    const QByteArray xml = unzip.readAllStandardOutput();
    ASSERT_TRUE(sheet.load_buffer(xml.constData(), static_cast<size_t>(xml.size())));
    std::vector<QStringList> rows;
    for (const pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row")) {
        QStringList cells;
        for (const pugi::xml_node cell : row.children("c")) {
            // Cells are read as inline strings (is/t). A cell of any other form reads as an empty
            // text.
            cells << QString::fromUtf8(cell.child("is").child("t").text().get());
        }
        rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), hits.size() + 1);
    EXPECT_EQ(rows.front().join(QLatin1Char(',')),
              QStringLiteral("Name,Type,Modified,Status,Owner,Created,Key,Section,Section Type"));
    for (size_t row = 0; row < hits.size(); ++row) {
        SCOPED_TRACE(row);
        const HitList::Row& shown = *model.RowAt(static_cast<int>(row));
        QStringList expected;
        for (int column = 0; column < model.columnCount(); ++column) {
            expected << HitListModel::Text(shown, column);
        }
        // An empty text makes no cell: compare what the cells hold.
        expected.removeAll(QString());
        QStringList cells = rows[row + 1];
        cells.removeAll(QString());
        ASSERT_EQ(cells, expected);
    }
}

TEST_P(HitListViewTest, TheDetailsShowAHitsVersionsAndSection) {
    FillHits(Level::kSections);
    HitListView list;
    list.Initialize(nullptr, nullptr, mNotebook->SharedFramework());
    list.ShowSections(Hits(), 1, false, false);
    const HitList::Row hit = *list.Model()->RowAt(0);
    const CollectionDetails details =
        CollectionDetails::Read(mNotebook->GetFramework(), hit.collectionKey, hit.sectionKey);
    // Versions are ordered by action_date, then primary_key, which is the order details.versions
    // must have.
    const SqlResult versions = mNotebook->HostDatabase().Run(
        QStringLiteral("SELECT action_date, transition_type_key, annotation FROM qva_versions"
                       " WHERE collection_key = :c ORDER BY action_date, primary_key"),
        {{QStringLiteral(":c"), hit.collectionKey}}, QStringLiteral("test"));
    ASSERT_FALSE(versions.Rows().empty());
    ASSERT_EQ(details.versions.size(), versions.Rows().size());
    for (size_t i = 0; i < details.versions.size(); ++i) {
        SCOPED_TRACE(i);
        const CollectionDetails::Version& version = details.versions[i];
        EXPECT_EQ(HitList::UtcDateTime(version.date),
                  HitList::UtcDateTime(versions.Rows()[i].at(0)));
        // A version has a transition text exactly when its transition_type_key is not NULL.
        EXPECT_EQ(version.transition.isEmpty(), versions.Rows()[i].at(1).isNull());
        EXPECT_EQ(version.annotation, versions.Rows()[i].at(2).toString());
        EXPECT_FALSE(version.user.isEmpty());
    }
    EXPECT_EQ(details.name, hit.collection);
    EXPECT_EQ(details.state, hit.state);
    ASSERT_TRUE(details.section.has_value());
    EXPECT_EQ(details.section->key, *hit.sectionKey);
    EXPECT_EQ(details.section->name, hit.section);

    HitDetailsDialog dialog(details);
    dialog.show();
    EXPECT_EQ(dialog.Versions()->rowCount(), static_cast<int>(details.versions.size()));
    // The first version's date is shown in local time, to the minute.
    EXPECT_EQ(dialog.Versions()->item(0, 0)->text(),
              HitList::UtcDateTime(details.versions.front().date)
                  .toLocalTime()
                  .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // A section hit gets a group box for its section.
    EXPECT_NE(dialog.findChild<QGroupBox*>(QStringLiteral("mSectionBox")), nullptr);
    test::SaveScreenshot(&dialog, QStringLiteral("HitDetailsDialog"));
}

TEST_P(HitListViewTest, SelectedRowsCopyAsTabSeparatedTextAndWidthsAreKept) {
    FillHits(Level::kCollections);
    HitListView list;
    list.Initialize(nullptr, nullptr, mNotebook->SharedFramework());
    QTableView* const view = list.View();
    view->resize(900, 300);
    view->show();
    list.ShowSections(Hits(), 1, false, false);
    const HitListModel& model = *list.Model();
    // Rows 2 to 4 are selected first and row 0 last. The copied text still lists rows 0, 2, 3 and
    // 4, in row order.
    view->selectionModel()->select(
        QItemSelection(model.index(2, 0), model.index(4, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(model.index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QStringList expected;
    for (const int row : {0, 2, 3, 4}) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            cells << HitListModel::Text(*model.RowAt(row), column);
        }
        expected << cells.join(QLatin1Char('\t'));
    }
    // Each row's cells are joined by tabs, and every row, the last included, ends with a newline.
    EXPECT_EQ(list.SelectedText(), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    list.CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), list.SelectedText());

    // Every column fits its header and the names on the screen.
    const QFontMetrics metrics = view->fontMetrics();
    // Every column but the last must be at least as wide as its header text.
    for (int column = 0; column < model.columnCount() - 1; ++column) {
        SCOPED_TRACE(column);
        EXPECT_GE(view->columnWidth(column),
                  metrics.horizontalAdvance(model.headerData(column, Qt::Horizontal).toString()));
    }
    EXPECT_GE(view->columnWidth(HitListModel::kColumnName),
              metrics.horizontalAdvance(model.RowAt(0)->collection));
    // A width the user sets is the width of the next list, and of the next run.
    view->horizontalHeader()->resizeSection(HitListModel::kColumnType, 211);
    HitListView next;
    next.Initialize(nullptr, nullptr, mNotebook->SharedFramework());
    next.View()->resize(900, 300);
    next.ShowSections(Hits(), 1, false, false);
    EXPECT_EQ(next.View()->columnWidth(HitListModel::kColumnType), 211);
    // The stored widths are removed so later tests start from the default widths.
    WindowSettings::Open()->remove(QStringLiteral("hitList"));
}

TEST_P(HitListViewTest, SectionHitsShowTheSectionBesideTheNameAndFitTheView) {
    FillHits(Level::kSections, 25);
    // Widths stored by earlier tests are removed so they cannot decide these widths.
    WindowSettings::Open()->remove(QStringLiteral("hitList"));
    HitListView list;
    list.Initialize(nullptr, nullptr, mNotebook->SharedFramework());
    QTableView* const view = list.View();
    struct Case {
        int width;
        bool fits;  // too narrow a view keeps names readable and scrolls
    };
    // At 900 pixels every column fits and there is no horizontal scroll range. At 400 the view
    // scrolls.
    for (const Case c : {Case{900, true}, Case{400, false}}) {
        SCOPED_TRACE(c.width);
        view->resize(c.width, 300);
        view->show();
        QApplication::processEvents();
        list.ShowSections(Hits(), 1, false, false);
        QApplication::processEvents();
        const HitListModel& model = *list.Model();
        ASSERT_TRUE(model.HasSectionColumns());
        const QHeaderView* const header = view->horizontalHeader();
        // The section columns are moved on screen to sit beside the name, whatever their logical
        // index.
        EXPECT_EQ(header->visualIndex(HitListModel::kColumnSection), 1);
        EXPECT_EQ(header->visualIndex(HitListModel::kColumnSectionType), 2);
        EXPECT_EQ(view->horizontalScrollBar()->maximum() == 0, c.fits);
        const QFontMetrics metrics = view->fontMetrics();
        for (int column = 0; column < model.columnCount(); ++column) {
            SCOPED_TRACE(column);
            EXPECT_GE(
                view->columnWidth(column),
                metrics.horizontalAdvance(model.headerData(column, Qt::Horizontal).toString()));
            // What a narrowed column cuts off, its tool tip shows.
            EXPECT_EQ(model.data(model.index(0, column), Qt::ToolTipRole).toString(),
                      HitListModel::Text(*model.RowAt(0), column));
        }
        // Dates are never cut; a name narrowed to fit keeps its start.
        for (const int column : {HitListModel::kColumnModified, HitListModel::kColumnCreated}) {
            EXPECT_GE(view->columnWidth(column),
                      metrics.horizontalAdvance(HitListModel::Text(*model.RowAt(0), column)));
        }
        // The name column is at least as wide as the shorter of the full first name and ten
        // average characters.
        EXPECT_GE(view->columnWidth(HitListModel::kColumnName),
                  std::min(metrics.horizontalAdvance(model.RowAt(0)->collection),
                           10 * metrics.averageCharWidth()));
        test::SaveScreenshot(view, QStringLiteral("HitListView_SectionHits_%1").arg(c.width));
    }
    // A copied row has its cells in the order shown.
    view->selectRow(0);
    const HitListModel& model = *list.Model();
    // chopped(1) drops the row's trailing newline before the split on tabs.
    const QStringList cells = list.SelectedText().chopped(1).split(QLatin1Char('\t'));
    ASSERT_EQ(cells.size(), model.columnCount());
    EXPECT_EQ(cells[1], HitListModel::Text(*model.RowAt(0), HitListModel::kColumnSection));
    EXPECT_EQ(cells[2], HitListModel::Text(*model.RowAt(0), HitListModel::kColumnSectionType));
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
    // Positions start at 1, so position p is the hit at index p - 1.
    for (const int32_t position : {1, 2, static_cast<int32_t>(hits.size())}) {
        SCOPED_TRACE(position);
        const std::shared_ptr<IQVSection> section = collection->Section(position);
        ASSERT_TRUE(section);
        EXPECT_EQ(section->Key(), *hits[static_cast<size_t>(position - 1)].sectionKey);
    }
    // Position 0 and one past the end give no section.
    EXPECT_EQ(collection->Section(0), nullptr);
    EXPECT_EQ(collection->Section(static_cast<int32_t>(hits.size()) + 1), nullptr);
    FillHits(Level::kCollections);
    // Once the session's list is refilled with collection rows, which have no section, the same
    // collection gives no section at position 1.
    EXPECT_EQ(collection->Section(1), nullptr);

    // Another collection is not listed.
    HitListView list;
    // Showing a null collection raises kObjectError from HitListView::ShowSections.
    test::ExpectError(
        [&] { list.ShowSections(nullptr, 1, false, false); },
        {.number = Error::kObjectError, .source = QStringLiteral("HitListView::ShowSections")});
}

// This instantiates the fixture's tests once for each database parameter.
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
        // The starting values of -1 and 0 make every check fail if no message box was seen.
        int icon = -1;
        int buttons = 0;
        // ShowMessage does not return until the box is closed. The zero-time timer fires while the
        // box is shown, records the box, and accepts it so that ShowMessage returns.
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
    // The section control WindowUi makes is a HitListView.
    EXPECT_TRUE(std::dynamic_pointer_cast<HitListView>(ui.NewSectionCtl(nullptr)));
}

}  // namespace
}  // namespace qvsearch::host
