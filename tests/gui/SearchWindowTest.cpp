#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest/QTest>
#include <condition_variable>
#include <mutex>
#include <set>

#include "host/db/Database.h"
#include "host/demo/DemoNotebookGenerator.h"
#include "host/gui/CriteriaDocument.h"
#include "host/gui/SearchWindow.h"
#include "host/gui/WindowUi.h"
#include "host/model/FieldControlSite.h"
#include "host/model/Framework.h"
#include "host/model/HitList.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "qvsearch/IQVFieldCtl.h"
#include "support/DemoNotebookTest.h"
#include "support/Screenshot.h"

namespace qvsearch::host {
namespace {

// The window's user interface with its message boxes written down instead of shown, so that a
// test goes on where a user would press OK.
class RecordingWindowUi : public WindowUi {
public:
    void ShowMessage(const QString& text, const QString& title, MessageIconEnum) override {
        messages << (title + QLatin1Char('|') + text);
    }
    QStringList messages;
};

// The search window on a demo notebook, driven as a user drives it: the first search of the
// notebook ("Approved experiments and O'Brien's recent work", two form sections).
class SearchWindowTest : public test::DemoNotebookTest {
protected:
    static constexpr int32_t kCollections = 400;
    static constexpr int kPageSize = 50;

    void SetUp() override {
        DemoNotebookTest::SetUp();
        if (HasFatalFailure()) return;
        DemoNotebookGenerator::Fill(Db(), kCollections, 20190107);
    }

    std::unique_ptr<Notebook> Open(const std::shared_ptr<RecordingWindowUi>& ui,
                                   const QString& session) {
        return OpenAgain(kPageSize, ui, session);
    }

    // The box of the form's section at position (0-based).
    static QGroupBox* SectionBox(SearchWindow& window, int position) {
        QWidget* form = window.findChild<QWidget*>(QStringLiteral("mForm"));
        if (!form) return nullptr;
        const QList<QGroupBox*> boxes =
            form->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly);
        return position < boxes.size() ? boxes[position] : nullptr;
    }
    template <typename T>
    static T* Child(QWidget* box, const char* name) {
        T* child = box ? box->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void Click(QWidget* box, const char* name) {
        if (auto* check = Child<QCheckBox>(box, name)) check->click();
    }
    static void Pick(QWidget* box, const char* name, const QString& entry) {
        auto* list = Child<QComboBox>(box, name);
        ASSERT_NE(list, nullptr);
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static void Type(QWidget* box, const char* name, const QString& text) {
        auto* edit = Child<QLineEdit>(box, name);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Clicks Search and waits for the search, which runs on a thread of its own, to end.
    static void PressSearch(SearchWindow& window) {
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("mSearchButton")),
                          Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, 60000));
    }

    // The names the results list shows, top to bottom.
    static QStringList Listed(SearchWindow& window) {
        QStringList names;
        auto* control = QueryInterface<IQVControl>(window.ResultsControl().get());
        QTableView* view =
            control && control->Widget() ? control->Widget()->findChild<QTableView*>() : nullptr;
        if (!view || !view->model()) return names;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            names << view->model()->index(row, 0).data().toString();
        }
        return names;
    }
    // The session's hit list as the host model reads it.
    static QStringList HitNames(Notebook& notebook) {
        QStringList names;
        HitList(notebook.GetFramework()).Read(std::nullopt, [&](const HitList::Row& row) {
            names << row.collection;
        });
        return names;
    }
    QString StoredNameTarget(Notebook& notebook, int32_t sectionKey) {
        return notebook.HostDatabase()
            .ParameterQueryValue(
                QStringLiteral(
                    "SELECT name_target FROM eln_collection_queries WHERE section_key = :s"),
                {{QStringLiteral(":s"), sectionKey}})
            .toString();
    }
};

TEST_P(SearchWindowTest, ASearchAndARefineListTheSessionsHits) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QStringLiteral("window"));
    SearchWindow window(*notebook);
    ui->SetParentWindow(&window);
    window.show();
    ASSERT_NE(window.Search(), nullptr);
    QGroupBox* first = SectionBox(window, 0);
    ASSERT_NE(first, nullptr);
    const int32_t sectionKey = first->objectName().mid(7).toInt();

    // Experiments whose name contains "a", instead of the stored state and type criteria.
    Click(first, "mStateCheckBox");
    Click(first, "mCollectionTypeCheckBox");
    Click(first, "mNameCheckBox");
    Pick(first, "mNameComboBox", QStringLiteral("contains"));
    Type(first, "mNameTextBox", QStringLiteral("a"));
    // Editing took the section's lock for this window.
    EXPECT_EQ(window.Site()->LockedSections().count(sectionKey), 1u);
    PressSearch(window);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join(QLatin1Char('\n')).toStdString();

    const QStringList searched = Listed(window);
    EXPECT_EQ(searched, HitNames(*notebook));
    ASSERT_FALSE(searched.isEmpty());
    EXPECT_EQ(window.StatusText(), QStringLiteral("%1 collections").arg(searched.size()));
    // The criteria were saved before the search ran, and the lock given back.
    EXPECT_EQ(StoredNameTarget(*notebook, sectionKey), QStringLiteral("a"));
    EXPECT_TRUE(window.Site()->LockedSections().empty());
    EXPECT_FALSE(notebook->GetFramework().Locks().Holder(sectionKey).has_value());
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-search"));

    // Refine by collection with names that contain "e" as well.
    Pick(first, "mListBox", QStringLiteral("Refine the Previous Search By Collection"));
    Type(first, "mNameTextBox", QStringLiteral("e"));
    PressSearch(window);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join(QLatin1Char('\n')).toStdString();
    const QStringList refined = Listed(window);
    EXPECT_EQ(refined, HitNames(*notebook));
    EXPECT_LT(refined.size(), searched.size());
    const std::set<QString> before(searched.begin(), searched.end());
    for (const QString& name : refined) {
        EXPECT_TRUE(before.count(name)) << name.toStdString() << " was not a hit before";
    }
    EXPECT_EQ(window.StatusText(), QStringLiteral("%1 collections").arg(refined.size()));
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-refine"));
}

TEST_P(SearchWindowTest, PickingAnotherSearchSavesWhatWasChanged) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QStringLiteral("picker"));
    SearchWindow window(*notebook);
    ui->SetParentWindow(&window);
    window.show();
    QGroupBox* first = SectionBox(window, 0);
    ASSERT_NE(first, nullptr);
    const QString firstName = first->objectName();  // the box goes with its form
    const int32_t sectionKey = firstName.mid(7).toInt();
    Click(first, "mNameCheckBox");
    Type(first, "mNameTextBox", QStringLiteral("kinetics"));

    auto* picker = window.findChild<QComboBox*>(QStringLiteral("mSearchPicker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_GE(picker->count(), 2);
    picker->setCurrentIndex(1);
    emit picker->activated(1);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.Search()->Key(), picker->itemData(1).toInt());
    EXPECT_EQ(StoredNameTarget(*notebook, sectionKey), QStringLiteral("kinetics"));
    EXPECT_FALSE(notebook->GetFramework().Locks().Holder(sectionKey).has_value());
    ASSERT_NE(SectionBox(window, 0), nullptr);
    EXPECT_NE(SectionBox(window, 0)->objectName(), firstName);
}

TEST_P(SearchWindowTest, ASecondWindowCannotEditASectionTheFirstHolds) {
    const auto firstUi = std::make_shared<RecordingWindowUi>();
    const auto secondUi = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> firstBook = Open(firstUi, QStringLiteral("first"));
    const std::unique_ptr<Notebook> secondBook = Open(secondUi, QStringLiteral("second"));
    auto firstWindow = std::make_unique<SearchWindow>(*firstBook);
    SearchWindow secondWindow(*secondBook);
    firstUi->SetParentWindow(firstWindow.get());
    secondUi->SetParentWindow(&secondWindow);
    firstWindow->show();
    secondWindow.show();

    Click(SectionBox(*firstWindow, 0), "mNameCheckBox");
    QGroupBox* box = SectionBox(secondWindow, 0);
    auto* check = Child<QCheckBox>(box, "mNameCheckBox");
    ASSERT_NE(check, nullptr);
    check->click();
    // Refused, told why, and the box shows what the cell holds again.
    ASSERT_EQ(secondUi->messages.size(), 1);
    const int32_t sectionKey = box->objectName().mid(7).toInt();
    EXPECT_EQ(secondUi->messages[0],
              QStringLiteral("Error Locking for Writing|Sorry, section %1 is locked by another "
                             "session (session %2).")
                  .arg(sectionKey)
                  .arg(firstBook->Session().Key()));
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(secondWindow.Site()->LockedSections().empty());
    test::SaveScreenshot(&secondWindow, QStringLiteral("SearchWindow-refused"));

    // Closing the first window saves its change and lets the section go.
    firstWindow->close();
    firstWindow.reset();
    EXPECT_TRUE(firstUi->messages.isEmpty());
    EXPECT_FALSE(secondBook->GetFramework().Locks().Holder(sectionKey).has_value());
    check->click();
    EXPECT_EQ(secondUi->messages.size(), 1);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(secondWindow.Site()->LockedSections().count(sectionKey), 1u);
}

// A search held in the middle of writing its hits, as a long search on a large notebook is: the
// window goes on working, and Cancel leaves the hits of before.
TEST_P(SearchWindowTest, ACancelledSearchLeavesThePreviousHits) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QStringLiteral("cancel"));
    SearchWindow window(*notebook);
    ui->SetParentWindow(&window);
    window.show();
    ASSERT_TRUE(window.RunSearch()) << ui->messages.join(QLatin1Char('\n')).toStdString();
    const QStringList before = HitNames(*notebook);
    ASSERT_FALSE(before.isEmpty());
    const QString status = window.StatusText();

    // Something else to find, so that a search that went through would change the hits.
    QGroupBox* first = SectionBox(window, 0);
    Click(first, "mStateCheckBox");
    Click(first, "mCollectionTypeCheckBox");
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool release = false;
    window.Runner().SetStatementObserver([&](const QString&, const QString& sql) {
        if (!sql.startsWith(QLatin1String("INSERT INTO ELN_hit_lists("), Qt::CaseInsensitive)) {
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    auto* search = window.findChild<QPushButton*>(QStringLiteral("mSearchButton"));
    auto* cancel = window.findChild<QPushButton*>(QStringLiteral("mCancelButton"));
    QTest::mouseClick(search, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return held;
    }, 60000));
    EXPECT_TRUE(window.Searching());
    EXPECT_FALSE(search->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    // After a moment: a busy cursor and the progress bar; the window repaints and resizes.
    auto* progress = window.findChild<QProgressBar*>(QStringLiteral("mSearchProgress"));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 10000));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    window.resize(window.width() + 40, window.height() + 30);
    QTest::qWait(50);
    EXPECT_FALSE(window.grab().isNull());
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-searching"));

    QTest::mouseClick(cancel, Qt::LeftButton);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, 60000));
    window.Runner().SetStatementObserver({});
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(HitNames(*notebook), before);
    EXPECT_EQ(Listed(window), before);
    EXPECT_EQ(window.StatusText(), status);
    EXPECT_TRUE(search->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-cancelled"));

    // The next search goes through.
    PressSearch(window);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(HitNames(*notebook), before);
    EXPECT_EQ(Listed(window), HitNames(*notebook));
}

TEST_P(SearchWindowTest, TooSmallAWindowKeepsEveryButtonWhole) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QStringLiteral("small"));
    SearchWindow window(*notebook);
    window.show();
    window.resize(300, 200);
    QTest::qWait(20);
    EXPECT_GT(window.width(), 300);
    EXPECT_GT(window.height(), 200);
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&window)) continue;
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(button->width(), button->minimumSizeHint().width());
        EXPECT_LE(button->mapTo(&window, QPoint(button->width(), 0)).x(), window.width());
    }
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-smallest"));
}

TEST_P(SearchWindowTest, TheCriteriaRenderAsADocument) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QString());
    const std::shared_ptr<HostSearch> search =
        notebook->SearchByTitle(DemoNotebookGenerator::CollectionSearchTitle());
    QTextDocument document;
    CriteriaDocument::Render(notebook->GetFramework(), *search, document);
    const QStringList expected = {
        search->Title(),
        QStringLiteral("Approved experiments"),
        QStringLiteral("Create a New Set of Search Results"),
        QStringLiteral("State Name as of 2024-06-30 00:00:00 +0200 is Approved"),
        QStringLiteral("Collection Type Name is Experiment"),
        QStringLiteral("O'Brien's recent work"),
        QStringLiteral("Create a New Set of Search Results"),
        QStringLiteral("Owner's Last Name is O'Brien"),
        QStringLiteral("Creation Date is after 2023-01-01 00:00:00 +0100"),
    };
    EXPECT_EQ(document.toPlainText().split(QLatin1Char('\n')), expected);

    // The ODT document is a zip whose content.xml holds the same paragraphs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("criteria.odt"));
    CriteriaDocument::Write(document, CriteriaDocument::Format::kOdt, path);
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("content.xml")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    const QString content = QString::fromUtf8(unzip.readAllStandardOutput());
    for (const QString& paragraph : expected) {
        QString escaped = paragraph.toHtmlEscaped();
        escaped.replace(QStringLiteral("&#39;"), QStringLiteral("&apos;"));
        EXPECT_TRUE(content.contains(paragraph) || content.contains(escaped))
            << paragraph.toStdString();
    }
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SearchWindowTest);

}  // namespace
}  // namespace qvsearch::host
