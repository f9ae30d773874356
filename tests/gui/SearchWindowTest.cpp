#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <condition_variable>
#include <mutex>
#include <set>

#include "host/db/Database.h"
#include "host/demo/DemoNotebookGenerator.h"
#include "host/gui/CriteriaDocument.h"
#include "host/gui/FocusFrame.h"
#include "host/gui/HitListModel.h"
#include "host/gui/SavedResultsDialog.h"
#include "host/gui/SearchWindow.h"
#include "host/gui/WindowUi.h"
#include "host/model/FieldControlSite.h"
#include "host/model/Framework.h"
#include "host/model/HitList.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SavedResults.h"
#include "qvsearch/IQVFieldCtl.h"
#include "support/DemoNotebookTest.h"
#include "support/ModalDialog.h"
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

// Holds the statements that start with prefix, on whichever thread runs them, until Release: a
// long search or sort caught in the middle of its work.
class StatementGate {
public:
    explicit StatementGate(QString prefix) : mPrefix(std::move(prefix)) {}

    // The statement observer that holds them.
    Database::StatementObserver Observer() {
        return [this](const QString&, const QString& sql) {
            if (!sql.startsWith(mPrefix, Qt::CaseInsensitive)) return;
            std::unique_lock<std::mutex> lock(mMutex);
            mHeld = true;
            mChanged.notify_all();
            mChanged.wait(lock, [this] { return mReleased; });
        };
    }
    // Whether a statement has been held.
    bool Held() {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mHeld;
    }
    void Release() {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mReleased = true;
        }
        mChanged.notify_all();
    }

private:
    const QString mPrefix;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mHeld = false;
    bool mReleased = false;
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

    // Types text at the end of the owner's name of the first section ("O'Brien's recent work")
    // and returns the section's key; 0 when the window shows no such section.
    static int32_t AppendToOwner(SearchWindow& window, const QString& text) {
        QGroupBox* const box = SectionBox(window, 1);
        auto* const owner = box ? Child<QLineEdit>(box, "mOwnerNameTextBox") : nullptr;
        if (!owner) return 0;
        owner->setFocus();
        owner->end(false);
        QTest::keyClicks(owner, text);
        return box->objectName().mid(7).toInt();
    }

    // message says that the criteria of "O'Brien's recent work" were loaded again, as saved by
    // the user of savedBy, and ends with what follows ("please make your change again.").
    static void ExpectReloaded(const QString& message, Notebook& savedBy, const char* ending) {
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("Criteria Loaded Again|The criteria of the section \"O'Brien's recent "
                           "work\" of the search \"%1\" were saved by %2 on ")
                .arg(DemoNotebookGenerator::CollectionSearchTitle(), UserWords(savedBy))))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(
            QStringLiteral(" after this window showed them. They are shown as stored now; ") +
            QLatin1String(ending)))
            << message.toStdString();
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
    // The child name of the control of class className (without the library) in box.
    template <typename T>
    static T* ControlChild(QWidget* box, const char* className, const char* name) {
        QWidget* control = box ? box->findChild<QWidget*>(QString::fromLatin1(className)) : nullptr;
        EXPECT_NE(control, nullptr) << className;
        return Child<T>(control, name);
    }
    static void PickSearch(SearchWindow& window, const QString& title) {
        auto* picker = window.findChild<QComboBox*>(QStringLiteral("mSearchPicker"));
        const int index = picker->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }
    // "First Last (login)" of the user a notebook was opened for.
    static QString UserWords(Notebook& notebook) {
        const auto rows = notebook.HostDatabase().Run(
            QStringLiteral(
                "SELECT first_name, last_name, login FROM eln_users WHERE primary_key = %1")
                .arg(notebook.User().key),
            {}, QStringLiteral("test"));
        const auto& row = rows.Rows().at(0);
        return QStringLiteral("%1 %2 (%3)")
            .arg(row.at(0).toString(), row.at(1).toString(), row.at(2).toString());
    }
    QString StoredOwnerTarget(Notebook& notebook, int32_t sectionKey) {
        return notebook.HostDatabase()
            .ParameterQueryValue(QStringLiteral("SELECT owners_name_target FROM "
                                                "eln_collection_queries WHERE section_key = :s"),
                                 {{QStringLiteral(":s"), sectionKey}})
            .toString();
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
    // The list takes the size the search's write told: the window's connection counts nothing.
    QStringList counted;
    notebook->HostDatabase().SetStatementObserver([&](const QString&, const QString& sql) {
        if (sql.contains(QStringLiteral("COUNT(")) && sql.contains(QStringLiteral("eln_hit_lists")))
            counted << sql;
    });
    PressSearch(window);
    notebook->HostDatabase().SetStatementObserver({});
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(counted.isEmpty()) << counted.join(QLatin1Char('\n')).toStdString();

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

TEST_P(SearchWindowTest, TwoWindowsOnOneSectionKeepBothSaves) {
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

    // The first window changes the owner of "O'Brien's recent work".
    const int32_t sectionKey = AppendToOwner(*firstWindow, QStringLiteral("Smith"));
    ASSERT_NE(sectionKey, 0);

    // The second window is refused, and told in words who edits what.
    QGroupBox* box = SectionBox(secondWindow, 1);
    auto* check = Child<QCheckBox>(box, "mNameCheckBox");
    ASSERT_NE(check, nullptr);
    check->click();
    ASSERT_EQ(secondUi->messages.size(), 1);
    EXPECT_EQ(secondUi->messages[0],
              QStringLiteral("Error Locking for Writing|Sorry, the section \"O'Brien's recent "
                             "work\" of the search \"%1\" is being edited by %2 in the session "
                             "\"first\".")
                  .arg(DemoNotebookGenerator::CollectionSearchTitle(), UserWords(*firstBook)));
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(secondWindow.Site()->LockedSections().empty());
    QCoreApplication::processEvents();  // the layout of what changed
    test::SaveScreenshot(&secondWindow, QStringLiteral("SearchWindow-refused"));

    // Closing the first window saves its change and lets the section go.
    firstWindow->close();
    firstWindow.reset();
    EXPECT_TRUE(firstUi->messages.isEmpty()) << firstUi->messages.join('\n').toStdString();
    EXPECT_EQ(StoredOwnerTarget(*secondBook, sectionKey), QStringLiteral("O'BrienSmith"));
    EXPECT_FALSE(secondBook->GetFramework().Locks().Holder(sectionKey).has_value());

    // The second window gets the lock, shows the stored criteria again and says why; the click
    // that asked is undone, as the criteria it was made on are gone.
    check->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(secondUi->messages.size(), 2) << secondUi->messages.join('\n').toStdString();
    ExpectReloaded(secondUi->messages[1], *firstBook, "please make your change again.");
    EXPECT_EQ(Child<QLineEdit>(box, "mOwnerNameTextBox")->text(), QStringLiteral("O'BrienSmith"));
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(secondWindow.Site()->LockedSections().count(sectionKey), 1u);
    QCoreApplication::processEvents();  // the layout of what changed
    test::SaveScreenshot(&secondWindow, QStringLiteral("SearchWindow-reloaded"));

    // Its own change now goes beside the first window's.
    check->click();
    EXPECT_TRUE(check->isChecked());
    Pick(box, "mNameComboBox", QStringLiteral("contains"));
    Type(box, "mNameTextBox", QStringLiteral("a"));
    PressSearch(secondWindow);
    EXPECT_EQ(secondUi->messages.size(), 2) << secondUi->messages.join('\n').toStdString();
    EXPECT_EQ(StoredOwnerTarget(*secondBook, sectionKey), QStringLiteral("O'BrienSmith"));
    EXPECT_EQ(StoredNameTarget(*secondBook, sectionKey), QStringLiteral("a"));
}

TEST_P(SearchWindowTest, AWindowThatNeverEditsSearchesWithTheStoredCriteriaAndShowsThem) {
    const auto firstUi = std::make_shared<RecordingWindowUi>();
    const auto secondUi = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> firstBook = Open(firstUi, QStringLiteral("first"));
    const std::unique_ptr<Notebook> secondBook = Open(secondUi, QStringLiteral("second"));
    SearchWindow firstWindow(*firstBook);
    SearchWindow secondWindow(*secondBook);
    firstUi->SetParentWindow(&firstWindow);
    secondUi->SetParentWindow(&secondWindow);
    firstWindow.show();
    secondWindow.show();

    // The first window saves a change (its search saves it); the second shows what it read.
    const int32_t sectionKey = AppendToOwner(firstWindow, QStringLiteral("Smith"));
    ASSERT_NE(sectionKey, 0);
    PressSearch(firstWindow);
    ASSERT_EQ(StoredOwnerTarget(*firstBook, sectionKey), QStringLiteral("O'BrienSmith"));
    QGroupBox* box = SectionBox(secondWindow, 1);
    auto* shown = Child<QLineEdit>(box, "mOwnerNameTextBox");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("O'Brien"));

    // The second window's search shows the stored criteria first, says so, and overwrites
    // nothing.
    PressSearch(secondWindow);
    ASSERT_EQ(secondUi->messages.size(), 1) << secondUi->messages.join('\n').toStdString();
    ExpectReloaded(secondUi->messages[0], *firstBook, "the search uses them.");
    EXPECT_EQ(shown->text(), QStringLiteral("O'BrienSmith"));
    EXPECT_EQ(StoredOwnerTarget(*secondBook, sectionKey), QStringLiteral("O'BrienSmith"));
    EXPECT_TRUE(secondWindow.Site()->LockedSections().empty()) << "a reload takes no lock";
    QCoreApplication::processEvents();
    test::SaveScreenshot(&secondWindow, QStringLiteral("SearchWindow-reloadedBeforeSearch"));
    // Once it shows them, the next search says nothing.
    PressSearch(secondWindow);
    EXPECT_EQ(secondUi->messages.size(), 1) << secondUi->messages.join('\n').toStdString();
}

TEST_P(SearchWindowTest, TabFramesEveryControlAndADateTypedInTheFormIsSearchedWith) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QStringLiteral("window"));
    SearchWindow window(*notebook);
    ui->SetParentWindow(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* frame =
        dynamic_cast<FocusFrame*>(window.findChild<QWidget*>(QStringLiteral("mFocusFrame")));
    ASSERT_NE(frame, nullptr);
    QGroupBox* box = SectionBox(window, 1);
    ASSERT_NE(box, nullptr);
    const int32_t sectionKey = box->objectName().mid(7).toInt();
    auto* picker = Child<QDateTimeEdit>(box, "mCreationDateCtl");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());

    // From the search picker, Tab by Tab to the creation date of "O'Brien's recent work"; the
    // frame is around every control on the way. (GuiProgramTest presses Tab as often.)
    window.findChild<QComboBox*>(QStringLiteral("mSearchPicker"))->setFocus();
    int tabs = 0;
    while (tabs < 100 && FocusFrame::TargetOf(QApplication::focusWidget()) != picker) {
        QWidget* const focused = FocusFrame::TargetOf(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        SCOPED_TRACE(focused->objectName().toStdString());
        EXPECT_EQ(frame->Target(), focused);
        EXPECT_TRUE(frame->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++tabs;
    }
    ASSERT_EQ(frame->Target(), picker);
    EXPECT_EQ(tabs, 28);
    const QRect framed(frame->parentWidget()->mapTo(&window, frame->pos()), frame->size());
    EXPECT_EQ(window.grab().toImage().pixelColor(framed.center().x(), framed.top()),
              FocusFrame::Color());
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-focusOnADate"));

    // An impossible date is refused, says why, and runs no search.
    const QDateTime before = picker->dateTime();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2023-02-30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.Searching());
    EXPECT_EQ(ui->messages, QStringList{QStringLiteral(
                                "Error Reading a Date|Sorry, \"2023-02-30\" is not a date: "
                                "February 2023 has 28 days.")});
    EXPECT_EQ(picker->dateTime(), before);

    // A date typed and Return: the search runs with it.
    ui->messages.clear();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2023-02-15"));
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-typingADate"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, 60000));
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
    EXPECT_EQ(picker->date(), QDate(2023, 2, 15));
    const host::SqlResult stored = notebook->HostDatabase().Run(
        QStringLiteral("SELECT creation_date_target, creation_target_time_zone_bias FROM "
                       "eln_collection_queries WHERE section_key = :s"),
        {{QStringLiteral(":s"), sectionKey}}, QStringLiteral("test"), 1);
    ASSERT_EQ(stored.Rows().size(), 1u);
    // Stored in UTC, with the bias of the day: UTC = wall clock + bias.
    const QDateTime utc = HitList::UtcDateTime(stored.Rows()[0].at(0));
    EXPECT_EQ(utc.addSecs(-60 * stored.Rows()[0].at(1).toInt()).date(), QDate(2023, 2, 15));
    QCoreApplication::processEvents();
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-searchedWithATypedDate"));
}

TEST_P(SearchWindowTest, EveryStoredSearchRunsAndTheListAgreesWithTheStatus) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QStringLiteral("all"));
    SearchWindow window(*notebook);
    ui->SetParentWindow(&window);
    window.show();
    const QStringList titles = {DemoNotebookGenerator::CollectionSearchTitle(),
                                DemoNotebookGenerator::SectionSearchTitle(),
                                DemoNotebookGenerator::UnannotatedSearchTitle()};
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        PickSearch(window, title);
        PressSearch(window);
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
        const HitList::Counts counts = HitList(notebook->GetFramework()).Count();
        ASSERT_GT(counts.Listed(), 0);
        const QStringList listed = Listed(window);
        ASSERT_FALSE(listed.isEmpty());
        EXPECT_EQ(listed, HitNames(*notebook).mid(0, listed.size()));
        EXPECT_EQ(window.StatusText(),
                  QStringLiteral("%1 %2%3")
                      .arg(counts.Listed())
                      .arg(counts.sectionHits > 0 ? QStringLiteral("section")
                                                  : QStringLiteral("collection"))
                      .arg(counts.Listed() == 1 ? QString() : QStringLiteral("s")));
        QCoreApplication::processEvents();  // the layout of what changed
        test::SaveScreenshot(
            &window, QStringLiteral("SearchWindow-search%1").arg(titles.indexOf(title) + 1));
    }

    // A search that fails leaves the hits listed before it, and says why.
    const QStringList before = Listed(window);
    const QString status = window.StatusText();
    notebook->HostDatabase().FailStatement(1);
    PressSearch(window);
    notebook->HostDatabase().FailStatement(0);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages[0].startsWith(QStringLiteral("Error Searching|Sorry, ")))
        << ui->messages[0].toStdString();
    EXPECT_EQ(Listed(window), before);
    EXPECT_EQ(window.StatusText(), status);
}

TEST_P(SearchWindowTest, CriteriaStayEditableAfterSwitchingSearches) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QStringLiteral("switch"));
    SearchWindow window(*notebook);
    ui->SetParentWindow(&window);
    window.show();
    QGroupBox* first = SectionBox(window, 0);
    ASSERT_NE(first, nullptr);
    const QString boxName = first->objectName();
    const int32_t sectionKey = boxName.mid(7).toInt();

    // Switching searches saves the form. Validating every control used to store what a criterion
    // that is off shows ("is") over the stored nothing, so each switch saved sections nobody had
    // changed, through saves that took the sections' locks and kept them: the criteria were
    // greyed out in every other window, with nothing saying why. The join list, changed here,
    // is a change that asks for no lock.
    Pick(first, "mListBox", QStringLiteral("Add to the Previous Search"));
    PickSearch(window, DemoNotebookGenerator::UnannotatedSearchTitle());
    EXPECT_FALSE(notebook->GetFramework().Locks().Holder(sectionKey).has_value());
    PickSearch(window, DemoNotebookGenerator::CollectionSearchTitle());
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
    first = SectionBox(window, 0);
    EXPECT_TRUE(ControlChild<QCheckBox>(first, "StateQueryCtl", "mStateCheckBox")->isEnabled());
    EXPECT_TRUE(ControlChild<QCheckBox>(first, "CollectionTypeQueryCtl", "mCollectionTypeCheckBox")
                    ->isEnabled());

    const auto otherUi = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> other = Open(otherUi, QStringLiteral("other"));
    {
        SearchWindow second(*other);
        second.show();
        EXPECT_TRUE(
            ControlChild<QCheckBox>(SectionBox(second, 0), "StateQueryCtl", "mStateCheckBox")
                ->isEnabled());
    }

    // A section another window edits is greyed out and says by whom, until it is let go.
    Click(first, "mNameCheckBox");
    SearchWindow second(*other);
    otherUi->SetParentWindow(&second);
    second.show();
    QGroupBox* held = SectionBox(second, 0);
    auto* state = ControlChild<QCheckBox>(held, "StateQueryCtl", "mStateCheckBox");
    EXPECT_FALSE(state->isEnabled());
    EXPECT_EQ(held->title(), QStringLiteral("Approved experiments (being edited by %1 in the "
                                            "session \"switch\")")
                                 .arg(UserWords(*notebook)));
    QCoreApplication::processEvents();  // the layout of what changed
    test::SaveScreenshot(&second, QStringLiteral("SearchWindow-held"));
    // The user saves in the first window and comes back to the second.
    PressSearch(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    EXPECT_TRUE(state->isEnabled());
    EXPECT_EQ(held->title(), QStringLiteral("Approved experiments"));
    EXPECT_TRUE(otherUi->messages.isEmpty()) << otherUi->messages.join('\n').toStdString();
}

TEST_P(SearchWindowTest, SavedResultsAreConfirmedListedAndLoadedBack) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QStringLiteral("saver"));
    SearchWindow window(*notebook);
    ui->SetParentWindow(&window);
    window.show();
    PressSearch(window);
    const QStringList searched = Listed(window);
    const int64_t hits = HitList(notebook->GetFramework()).Count().Listed();
    ASSERT_GT(hits, 0);
    const QString foundBy = QStringLiteral("Hit &list, found by \"%1\" (version ")
                                .arg(QString(DemoNotebookGenerator::CollectionSearchTitle())
                                         .replace(QLatin1Char('&'), QStringLiteral("&&")));
    EXPECT_TRUE(window.ListCaption().startsWith(foundBy)) << window.ListCaption().toStdString();
    // The user turns to another search before saving: the hits are still those of the first,
    // and the list and the saved collection say so.
    PickSearch(window, DemoNotebookGenerator::SectionSearchTitle());
    EXPECT_EQ(Listed(window), searched);
    EXPECT_TRUE(window.ListCaption().startsWith(foundBy)) << window.ListCaption().toStdString();
    QCoreApplication::processEvents();
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-hits-of-another-search"));
    const int32_t key = window.SaveResults();
    ASSERT_GT(key, 0);
    ASSERT_EQ(ui->messages.size(), 1);
    const std::optional<host::SavedResults::Entry> entry =
        host::SavedResults(notebook->GetFramework()).Find(key);
    ASSERT_TRUE(entry.has_value());
    ASSERT_TRUE(entry->found.has_value());
    EXPECT_EQ(ui->messages[0],
              QStringLiteral("Search Results Saved|%1 hits were saved as the collection \"Search "
                             "Results\" (key %2). They were found by \"%3\" (version %4).")
                  .arg(hits)
                  .arg(key)
                  .arg(DemoNotebookGenerator::CollectionSearchTitle())
                  .arg(entry->found->version.value_or(0)));
    // Saved by the engine of the search that found them: a list of collections.
    EXPECT_EQ(notebook->HostDatabase()
                  .QueryValue(QStringLiteral("SELECT t.name FROM eln_collections c,"
                                             " eln_collection_types t WHERE t.section_set_key ="
                                             " c.collection_type_key AND c.section_set_key = %1")
                                  .arg(key))
                  .toString(),
              QStringLiteral("Saved Collection Search Results"));
    EXPECT_EQ(window.SaveResults(), 0) << "the same hits twice";
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_TRUE(ui->messages[1].startsWith(
        QStringLiteral("Save Results|These hits are saved already, as the collection \"Search "
                       "Results\" (key %1, saved ")
            .arg(key)))
        << ui->messages[1].toStdString();
    EXPECT_EQ(host::SavedResults(notebook->GetFramework()).List().size(), 1u);

    // Other hits, then the saved ones back from the list.
    PickSearch(window, DemoNotebookGenerator::UnannotatedSearchTitle());
    PressSearch(window);
    ASSERT_NE(Listed(window), searched);
    EXPECT_TRUE(window.ListCaption().contains(DemoNotebookGenerator::UnannotatedSearchTitle()))
        << window.ListCaption().toStdString();
    const bool shown = test::DriveModalDialog(
        [&] { window.ShowSavedResults(); },
        [&](QDialog& dialog) {
            test::SaveScreenshot(&dialog, QStringLiteral("SearchWindow-saved-results"));
            auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("mSavedList"));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->topLevelItemCount(), 1);
            const QTreeWidgetItem* item = list->topLevelItem(0);
            EXPECT_EQ(item->text(1), QString::number(hits));
            EXPECT_EQ(item->text(2), DemoNotebookGenerator::CollectionSearchTitle());
            auto* saved = dynamic_cast<SavedResultsDialog*>(&dialog);
            ASSERT_NE(saved, nullptr);
            EXPECT_TRUE(saved->PickAndLoad(key));
        });
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui->messages.size(), 2) << ui->messages.join('\n').toStdString();
    EXPECT_EQ(Listed(window), searched);
    EXPECT_EQ(window.StatusText(), QStringLiteral("%1 collections").arg(hits));
    EXPECT_TRUE(window.ListCaption().startsWith(foundBy)) << window.ListCaption().toStdString();
    QCoreApplication::processEvents();  // the layout of what changed
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-loaded-back"));
}

TEST_P(SearchWindowTest, TheFormSaysHowSectionsCombineAndWarnsOfAWordThatMatchesNothing) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QStringLiteral("words"));
    SearchWindow window(*notebook);
    ui->SetParentWindow(&window);
    window.show();
    auto* combine = window.findChild<QLabel*>(QStringLiteral("mCombineLabel"));
    ASSERT_NE(combine, nullptr);
    EXPECT_TRUE(combine->isVisible());
    EXPECT_TRUE(combine->text().contains(QStringLiteral("hits of any section")));
    // Only the first section's join type counts: the others show no join list.
    QGroupBox* first = SectionBox(window, 0);
    QGroupBox* second = SectionBox(window, 1);
    EXPECT_TRUE(first->findChild<QWidget*>(QStringLiteral("JoinTypeCtl"))->isVisible());
    EXPECT_FALSE(second->findChild<QWidget*>(QStringLiteral("JoinTypeCtl"))->isVisible());

    auto* state = ControlChild<QLineEdit>(first, "StateQueryCtl", "mNameTextBox");
    ASSERT_NE(state, nullptr);
    state->setFocus();
    state->selectAll();
    QTest::keyClicks(state, QStringLiteral("Aproved"));
    PressSearch(window);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("Note: the state \"Aproved\" in the section \"Approved experiments\" "
                             "matches no state of the notebook."));
    EXPECT_FALSE(window.StatusText().isEmpty()) << "the search ran";
    QCoreApplication::processEvents();  // the layout of what changed
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-unmatched-word"));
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
    // Held while the search computes its hits and, on SQLite, while it puts them in place
    // (a cancel there must leave nothing of it on the runner's connection either).
    QStringList holds = {QStringLiteral("INSERT INTO ELN_hit_lists(")};
    if (!IsPostgres()) holds << QStringLiteral("INSERT INTO main.eln_hit_lists(");
    for (const QString& hold : holds) {
        SCOPED_TRACE(hold.toStdString());
        StatementGate gate(hold);
        window.Runner().SetStatementObserver(gate.Observer());
        auto* search = window.findChild<QPushButton*>(QStringLiteral("mSearchButton"));
        auto* cancel = window.findChild<QPushButton*>(QStringLiteral("mCancelButton"));
        QTest::mouseClick(search, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Held(); }, 60000));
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
        if (hold == holds.front())
            test::SaveScreenshot(&window, QStringLiteral("SearchWindow-searching"));

        QTest::mouseClick(cancel, Qt::LeftButton);
        gate.Release();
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
        if (hold == holds.front())
            test::SaveScreenshot(&window, QStringLiteral("SearchWindow-cancelled"));
    }

    // The next search goes through.
    PressSearch(window);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(HitNames(*notebook), before);
    EXPECT_EQ(Listed(window), HitNames(*notebook));
}

// Clicks the header of column in view, as a user sorts.
void ClickHeader(QTableView& view, int column) {
    QHeaderView* const header = view.horizontalHeader();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
               header->height() / 2));
}

// Whether names are ordered as a sort by name orders them (without regard to case).
bool InNameOrder(const QStringList& names, Qt::SortOrder order) {
    for (qsizetype i = 1; i < names.size(); ++i) {
        const int compared = QString::compare(names[i - 1], names[i], Qt::CaseInsensitive);
        if (order == Qt::AscendingOrder ? compared > 0 : compared < 0) return false;
    }
    return true;
}

TEST_P(SearchWindowTest, ASortRunsBesideTheWindowAndACancelLeavesTheOrderShown) {
    const auto ui = std::make_shared<RecordingWindowUi>();
    const std::unique_ptr<Notebook> notebook = Open(ui, QStringLiteral("sort"));
    SearchWindow window(*notebook);
    ui->SetParentWindow(&window);
    window.show();
    ASSERT_TRUE(window.RunSearch()) << ui->messages.join(QLatin1Char('\n')).toStdString();
    HitListModel* const model = window.ListModel();
    auto* const view = window.findChild<QTableView*>(QStringLiteral("mHitListView"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(view, nullptr);
    const QStringList before = Listed(window);
    ASSERT_GT(before.size(), 2);
    ASSERT_FALSE(InNameOrder(before, Qt::AscendingOrder)) << "a sort by name must change it";
    const QString status = window.StatusText();
    auto* const search = window.findChild<QPushButton*>(QStringLiteral("mSearchButton"));
    auto* const cancel = window.findChild<QPushButton*>(QStringLiteral("mCancelButton"));
    auto* const progress = window.findChild<QProgressBar*>(QStringLiteral("mSearchProgress"));
    ASSERT_NE(progress, nullptr);
    QHeaderView* const header = view->horizontalHeader();

    // Held while the sort writes its order, on its own thread.
    StatementGate gate(QStringLiteral("INSERT INTO qv_sorted_hits"));
    model->SetSortObserver(gate.Observer());
    ClickHeader(*view, HitListModel::kColumnName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Held(); }, 60000));
    EXPECT_TRUE(window.Sorting());
    EXPECT_EQ(model->PendingSortColumn(), HitListModel::kColumnName);
    // Search, the headers and another sort refuse clicks; Cancel takes them.
    EXPECT_FALSE(search->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(header->sectionsClickable());
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_FALSE(window.Searching());
    EXPECT_FALSE(window.StartSearch());
    view->sortByColumn(HitListModel::kColumnType, Qt::AscendingOrder);
    EXPECT_EQ(model->PendingSortColumn(), HitListModel::kColumnName);
    // The list goes on showing the order of before, and the window repaints, scrolls and
    // resizes; a busy cursor and the progress bar after a moment.
    EXPECT_EQ(header->sortIndicatorSection(), HitListModel::kColumnKey);
    EXPECT_EQ(model->SortColumn(), HitListModel::kColumnKey);
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 10000));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    window.resize(window.width() + 40, window.height() + 30);
    view->scrollToBottom();
    QTest::qWait(50);
    EXPECT_FALSE(window.grab().isNull());
    EXPECT_EQ(Listed(window), before);
    view->scrollToTop();
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-sorting"));

    QTest::mouseClick(cancel, Qt::LeftButton);
    gate.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Sorting(); }, 60000));
    model->SetSortObserver({});
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(model->SortColumn(), HitListModel::kColumnKey);
    EXPECT_EQ(header->sortIndicatorSection(), HitListModel::kColumnKey);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(Listed(window), before);
    EXPECT_EQ(window.StatusText(), status);
    EXPECT_TRUE(search->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(header->sectionsClickable());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-sortCancelled"));

    // Not held: the names in order, then the other way round (the same sorted list).
    ClickHeader(*view, HitListModel::kColumnName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Sorting(); }, 60000));
    ASSERT_EQ(model->SortColumn(), HitListModel::kColumnName) << model->LastError().toStdString();
    const Qt::SortOrder first = model->SortOrder();
    EXPECT_TRUE(InNameOrder(Listed(window), first));
    EXPECT_EQ(header->sortIndicatorSection(), HitListModel::kColumnName);
    ClickHeader(*view, HitListModel::kColumnName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Sorting(); }, 60000));
    ASSERT_NE(model->SortOrder(), first);
    EXPECT_TRUE(InNameOrder(Listed(window), model->SortOrder()));
    EXPECT_EQ(Listed(window).size(), before.size());

    // A search keeps the order: its hits are sorted again, beside the window too.
    QGroupBox* const box = SectionBox(window, 0);
    Click(box, "mStateCheckBox");
    Click(box, "mCollectionTypeCheckBox");
    PressSearch(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Sorting(); }, 60000));
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(model->SortColumn(), HitListModel::kColumnName);
    const QStringList after = Listed(window);
    EXPECT_EQ(after.size(), HitNames(*notebook).size());
    EXPECT_NE(after.size(), before.size());
    EXPECT_TRUE(InNameOrder(after, model->SortOrder()));
    EXPECT_TRUE(search->isEnabled());
    test::SaveScreenshot(&window, QStringLiteral("SearchWindow-sorted"));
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
