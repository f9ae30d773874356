#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "host/db/Database.h"
#include "host/model/HitList.h"
#include "support/DatabaseParam.h"
#include "support/TestDatabase.h"
#include "support/VirtualDisplay.h"

namespace qvsearch::test {
namespace {

// qvsearch gui as a user starts it, on a private X server, driven with real key events: the
// focus moved with Tab, a date typed (an impossible one refused), a search, a sort, an export of
// every hit, the details of a hit, saving the hits, another search, loading the saved hits back,
// and quitting. Every new state of the screen is photographed.
// (Without a window manager nothing holds a window to its minimum size: SearchWindowTest checks
// that.)
class GuiProgramTest : public testing::TestWithParam<DatabaseParam> {
protected:
    static constexpr const char* kSession = "xvfb";

    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mStore = TestDatabase::Create(GetParam().backend, GetParam().kind);
        mUrl = mStore->CommandLineUrl();
    }

    QString Program() const {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/qvsearch");
    }
    QString Photo(const char* state) const {
        return QStringLiteral("GuiProgram_%1_%2").arg(QLatin1String(state), Backend());
    }
    QString Backend() const {
        return QStringLiteral("%1_Kind%2")
            .arg(GetParam().backend == host::Backend::kSqlite ? QStringLiteral("Sqlite")
                                                              : QStringLiteral("Postgres"))
            .arg(GetParam().kind);
    }
    // Read on a connection of its own each time, so that it sees what the program committed.
    int64_t SessionHits() const {
        return mStore->Connect()
            ->Run(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists h, eln_sessions s"
                                 " WHERE h.session_key = s.primary_key AND s.name = :name"
                                 " AND s.ended IS NULL"),
                  {{QStringLiteral(":name"), QString::fromLatin1(kSession)}},
                  QStringLiteral("test"), 1)
            .Rows()
            .at(0)
            .at(0)
            .toLongLong();
    }

    // The key of the search that found the session's hits; 0 when none is recorded.
    int32_t SessionSearch() const {
        const host::SqlResult rows = mStore->Connect()->Run(
            QStringLiteral("SELECT r.search_key FROM eln_hit_list_searches r, eln_sessions s"
                           " WHERE r.session_key = s.primary_key AND s.name = :name"
                           " AND s.ended IS NULL"),
            {{QStringLiteral(":name"), QString::fromLatin1(kSession)}}, QStringLiteral("test"),
            1);
        return rows.Rows().empty() ? 0 : rows.Rows().front().at(0).toInt();
    }

    // Whether a stored creation date criterion holds date (on the wall clock of its bias).
    bool CreationDateStored(const QDate& date) const {
        const host::SqlResult stored = mStore->Connect()->Run(
            QStringLiteral("SELECT creation_date_target, creation_target_time_zone_bias"
                           " FROM eln_collection_queries WHERE creation_date_target IS NOT NULL"),
            {}, QStringLiteral("test"));
        for (const host::SqlResult::Row& row : stored.Rows()) {
            // UTC = wall clock + bias.
            const QDateTime utc = host::HitList::UtcDateTime(row.at(0));
            if (utc.addSecs(-60 * row.at(1).toInt()).date() == date) return true;
        }
        return false;
    }

    QTemporaryDir mDir;
    std::unique_ptr<TestDatabase> mStore;
    QString mUrl;
};

TEST_P(GuiProgramTest, AUserSearchesSortsExportsAndOpensAHit) {
    ASSERT_TRUE(QFileInfo::exists(Program())) << "build the qvsearch program first";
    QProcess init;
    init.start(Program(), {QStringLiteral("init"), QStringLiteral("--collections"),
                           QStringLiteral("300"), QStringLiteral("--seed"), QStringLiteral("11"),
                           QStringLiteral("--db"), mUrl});
    ASSERT_TRUE(init.waitForFinished(600000));
    ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();

    const VirtualDisplay display(1280, 900);
    ASSERT_TRUE(display.Started());
    QProcess gui;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.Name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // What the window keeps between runs goes to this test's folder.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), mDir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_GB.UTF-8"));
    gui.setProcessEnvironment(environment);
    gui.setProcessChannelMode(QProcess::ForwardedChannels);
    gui.start(Program(), {QStringLiteral("gui"), QStringLiteral("--db"), mUrl,
                          QStringLiteral("--session"), QString::fromLatin1(kSession)});
    ASSERT_TRUE(gui.waitForStarted(30000));

    const QString window = display.Xdotool(
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--name"), QStringLiteral("^qvsearch - ")},
        60000).section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(window.isEmpty());
    // No window manager gives the focus: the test does, and keeps the pointer inside.
    display.Xdotool({QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0")});
    display.Xdotool({QStringLiteral("windowsize"), window, QStringLiteral("1100"),
                     QStringLiteral("820")});
    display.Xdotool({QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("400")});
    display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QTest::qWait(500);
    display.Screenshot(Photo("Opened"));
    const auto key = [&](const QString& keys) {
        display.Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"),
                         keys});
    };
    // Waits for a window whose title matches name, then photographs the screen as state.
    const auto photographWindow = [&](const char* name, const char* state) {
        display.Xdotool(
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QString::fromUtf8(name)},
            60000);
        QTest::qWait(800);
        display.Screenshot(Photo(state));
    };

    // To the search picker (Alt+H), then Tab by Tab to the creation date of "O'Brien's recent
    // work" (as often as SearchWindowTest counts); the focus frame shows where the keys go.
    key(QStringLiteral("alt+h"));
    QTest::qWait(300);
    display.Screenshot(Photo("FocusOnTheSearchPicker"));
    for (int tab = 0; tab < 28; ++tab) key(QStringLiteral("Tab"));
    QTest::qWait(300);
    display.Screenshot(Photo("FocusOnADate"));
    const auto type = [&](const QString& text) {
        display.Xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
    };
    // An impossible date is refused with a message (Return closes it).
    type(QStringLiteral("2023-02-30"));
    key(QStringLiteral("Return"));
    photographWindow("Error Reading a Date", "ImpossibleDate");
    key(QStringLiteral("Return"));
    QTest::qWait(500);
    // No window manager gives the focus back to the window when the message closes.
    display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QTest::qWait(300);
    ASSERT_EQ(SessionHits(), 0) << "a refused date runs no search";

    // A typed date and Return: the search runs with it, and the session has its hits.
    type(QStringLiteral("2023-02-15"));
    QTest::qWait(300);
    display.Screenshot(Photo("TypingADate"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SessionHits() > 0; }, 60000));
    EXPECT_TRUE(CreationDateStored(QDate(2023, 2, 15)));
    const int64_t hits = SessionHits();
    QTest::qWait(800);
    display.Screenshot(Photo("Searched"));

    // To the list (Alt+L), then its menu: sort by name, descending.
    key(QStringLiteral("alt+l"));
    for (const char* choice : {"n", "d"}) {
        key(QStringLiteral("shift+F10"));
        QTest::qWait(300);
        key(QStringLiteral("s"));
        QTest::qWait(300);
        if (QLatin1String(choice) == QLatin1String("d")) display.Screenshot(Photo("SortMenu"));
        key(QString::fromLatin1(choice));
        QTest::qWait(500);
    }
    display.Screenshot(Photo("Sorted"));
    // The window alone: the README's picture (docs/screenshots/search-window.png).
    display.Screenshot(Photo("Window"), window);
    ASSERT_EQ(SessionSearch(), 1) << "the hits are recorded as found by the first search";

    // Export every hit (Ctrl+E), through the file dialog.
    const QString exported = mDir.filePath(QStringLiteral("exported.csv"));
    key(QStringLiteral("ctrl+e"));
    photographWindow("Export All Hits", "ExportDialog");
    key(QStringLiteral("ctrl+a"));
    display.Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), exported});
    key(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(exported); }, 60000));
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    ASSERT_EQ(lines.size(), hits + 1);
    // In the order listed: names descending, without regard to case.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString previous = lines[i - 1].section(QLatin1Char(','), 0, 0).toLower();
        QString name = lines[i].section(QLatin1Char(','), 0, 0).toLower();
        EXPECT_GE(previous.remove(QLatin1Char('"')), name.remove(QLatin1Char('"'))) << i;
    }
    QTest::qWait(500);

    // The details of the first hit (Return in the list); Escape closes them.
    key(QStringLiteral("alt+l"));
    key(QStringLiteral("ctrl+Home"));
    key(QStringLiteral("Return"));
    photographWindow(" - Details$", "Details");
    key(QStringLiteral("Escape"));
    QTest::qWait(500);

    // Save Results (Alt+R): the message names the new collection and the search that found
    // the hits; Return closes it.
    display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    key(QStringLiteral("alt+r"));
    photographWindow("^Search Results Saved$", "ResultsSaved");
    key(QStringLiteral("Return"));
    QTest::qWait(500);
    display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});

    // The last stored search (the picker: Alt+H, End), run with Alt+S: other hits, of another
    // search, which the caption above the list names.
    key(QStringLiteral("alt+h"));
    key(QStringLiteral("End"));
    QTest::qWait(500);
    key(QStringLiteral("alt+s"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SessionSearch() > 1; }, 60000));
    QTest::qWait(800);
    display.Screenshot(Photo("AnotherSearch"));

    // Saved Results... (Alt+V): the saved list with its search; the first row loaded back
    // (Down, then Alt+L) brings its hits and their search back.
    key(QStringLiteral("alt+v"));
    photographWindow("^Saved Results$", "SavedResultsList");
    key(QStringLiteral("Down"));
    key(QStringLiteral("alt+l"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SessionSearch() == 1; }, 60000));
    EXPECT_EQ(SessionHits(), hits);
    QTest::qWait(800);
    display.Screenshot(Photo("LoadedBack"));

    // Ctrl+Q ends the program.
    display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(gui.waitForFinished(60000));
    EXPECT_EQ(gui.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gui.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, GuiProgramTest, ::testing::ValuesIn(AllDatabaseParams()),
                         DatabaseParamNamer());

}  // namespace
}  // namespace qvsearch::test
