#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <memory>
#include <utility>
#include <vector>

#include "host/db/Database.h"
#include "support/DatabaseParam.h"
#include "support/HttpClient.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"
#include "support/WebDriver.h"

namespace qvsearch::test {
namespace {

constexpr const char* kSession = "browser";
constexpr int kPageSize = 25;  // the page's own

// The search page as a scientist uses it, in headless Chromium against "qvsearch serve" on a
// demo notebook of its own (every backend and kind). What the page shows is checked against what
// the API and the command line say about the same notebook; every new state is photographed.
class SearchPageTest : public testing::TestWithParam<DatabaseParam> {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mStore = TestDatabase::Create(GetParam().backend, GetParam().kind);
        ASSERT_NO_FATAL_FAILURE(StartServer());
        mBrowser = std::make_unique<WebDriver>(mDir.filePath(QStringLiteral("browser")), 1280, 900);
    }

    void TearDown() override {
        mBrowser.reset();
        if (mServer.state() != QProcess::NotRunning) {
            mServer.terminate();
            if (!mServer.waitForFinished(30000)) mServer.kill();
            mServer.waitForFinished(10000);
        }
    }

    QString Program() const {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/qvsearch");
    }

    // A demo notebook, a token of its first user, and the server on a port of its own choosing.
    void StartServer() {
        ASSERT_TRUE(QFileInfo::exists(Program())) << "build the qvsearch program first";
        RunProgram({QStringLiteral("init"), QStringLiteral("--collections"), QStringLiteral("400"),
                    QStringLiteral("--seed"), QStringLiteral("11")});
        mToken = RunProgram({QStringLiteral("token")}).trimmed();
        ASSERT_FALSE(mToken.isEmpty());
        mServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mServer.start(Program(), {QStringLiteral("serve"), QStringLiteral("--listen"),
                                  QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"),
                                  mStore->CommandLineUrl(), QStringLiteral("--log"),
                                  mDir.filePath(QStringLiteral("serve.log"))});
        ASSERT_TRUE(mServer.waitForStarted(30000));
        // It says "port N" once it listens.
        static const QRegularExpression kPort(QStringLiteral("^port (\\d+)$"));
        QElapsedTimer timer;
        timer.start();
        while (mBase.isEmpty() && timer.elapsed() < 120000 &&
               mServer.state() == QProcess::Running) {
            if (!mServer.canReadLine()) {
                mServer.waitForReadyRead(1000);
                continue;
            }
            const QRegularExpressionMatch match =
                kPort.match(QString::fromUtf8(mServer.readLine()).trimmed());
            if (match.hasMatch()) {
                mPort = static_cast<quint16>(match.captured(1).toUInt());
                mBase = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(mPort));
            }
        }
        ASSERT_FALSE(mBase.isEmpty()) << "qvsearch serve did not say its port";
    }

    // Runs the command line on the test's notebook; its standard output (and, when errors is
    // given, its standard error there).
    QString RunProgram(const QStringList& arguments, QString* errors = nullptr) {
        QProcess program;
        program.start(Program(),
                      arguments + QStringList{QStringLiteral("--db"), mStore->CommandLineUrl(),
                                              QStringLiteral("--log"),
                                              mDir.filePath(QStringLiteral("cli.log"))});
        EXPECT_TRUE(program.waitForFinished(600000));
        const QString error = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitCode(), 0) << error.toStdString();
        if (errors) *errors = error;
        return QString::fromUtf8(program.readAllStandardOutput());
    }

    QString Photo(const char* state) const {
        return QStringLiteral("SearchPage_%1_%2")
            .arg(QLatin1String(state), QString::fromStdString(DatabaseParamName(GetParam())));
    }

    // The API, as the page's user; the reply's JSON.
    QJsonValue Api(const QByteArray& method, const QString& path,
                   const QJsonObject& body = QJsonObject()) {
        const HttpClient::Reply reply = HttpClient(mPort).Send(
            method, QStringLiteral("/api/v1/") + path,
            method == "POST" ? QJsonDocument(body).toJson() : QByteArray(), mToken);
        EXPECT_EQ(reply.status / 100, 2) << path.toStdString() << ": " << reply.body.toStdString();
        return reply.Json().isArray() ? QJsonValue(reply.Json().array())
                                      : QJsonValue(reply.Json().object());
    }
    QString SessionPath(const QString& path) {
        if (mSessionKey.isEmpty()) {
            mSessionKey = QString::number(
                Api("POST", QStringLiteral("sessions"),
                    QJsonObject{{QStringLiteral("name"), QString::fromLatin1(kSession)}})
                    .toObject()
                    .value(QStringLiteral("key"))
                    .toInteger());
        }
        return QStringLiteral("sessions/%1/%2").arg(mSessionKey, path);
    }
    // Every hit of the session in the API's order for sort and order, as their keys.
    QStringList ApiKeys(const QString& sort, const QString& order) {
        QStringList keys;
        QString after;
        do {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("sort"), sort);
            query.addQueryItem(QStringLiteral("order"), order);
            query.addQueryItem(QStringLiteral("limit"), QStringLiteral("100"));
            if (!after.isEmpty()) query.addQueryItem(QStringLiteral("after"), after);
            const QJsonObject page = Api("GET", SessionPath(QStringLiteral("hits?") +
                                                            query.toString(QUrl::FullyEncoded)))
                                         .toObject();
            for (const QJsonValue hit : page.value(QStringLiteral("hits")).toArray()) {
                keys << QString::number(
                    hit.toObject().value(QStringLiteral("collectionKey")).toInteger());
            }
            after = page.value(QStringLiteral("next")).toString();
        } while (!after.isEmpty());
        return keys;
    }
    int64_t ApiTotal() {
        return Api("GET", SessionPath(QStringLiteral("hits?limit=1")))
            .toObject()
            .value(QStringLiteral("total"))
            .toInteger();
    }

    // The keys of the rows the page shows, top to bottom.
    QStringList ShownKeys() {
        QStringList keys;
        for (const QJsonValue key :
             mBrowser
                 ->Execute(QStringLiteral(
                     "const heads = [...document.querySelectorAll('#hits thead th')];"
                     "const column = heads.findIndex((th) => th.textContent.startsWith('Key'));"
                     "return [...document.querySelectorAll('#hits tbody tr')].map("
                     "  (tr) => tr.cells[column] ? tr.cells[column].textContent : '');"))
                 .toArray()) {
            keys << key.toString();
        }
        return keys;
    }
    // Whether the page shows an error of the server's, with its number and source.
    bool ShowsServerError() {
        return Shown(QStringLiteral("#error"))
            .contains(QRegularExpression(QStringLiteral("^Sorry, .+\\nError -?\\d+ from \\S")));
    }
    bool Visible(const QString& css) { return mBrowser->Visible(css); }
    QString Shown(const QString& css) { return mBrowser->Shown(css); }
    // Opens the page and waits until what it does on its own (showing a resumed session's hits)
    // is done.
    void OpenPage() {
        mBrowser->Open(mBase);
        ASSERT_TRUE(mBrowser->WaitFor([&] {
            return mBrowser
                ->Execute(QStringLiteral("return !document.body.hasAttribute('aria-busy');"))
                .toBool();
        }));
    }

    // Signs in with the test's token, in the test's session, pressing Return in the form.
    void SignIn() {
        mBrowser->Type(mBrowser->FindByLabel(QStringLiteral("Access token")), mToken);
        const QString session = mBrowser->FindByLabel(QStringLiteral("Session"));
        mBrowser->Clear(session);
        mBrowser->Type(session, QString::fromLatin1(kSession) + QStringLiteral("\ue007"));
        ASSERT_TRUE(mBrowser->WaitForText(QStringLiteral("#who"), QStringLiteral("Signed in as")))
            << Shown(QStringLiteral("#error")).toStdString();
        EXPECT_EQ(Shown(QStringLiteral("#error")), QString());
    }

    // Sets the control labelled label as a user would: a drop-down list's option, a check box
    // ticked, text typed; a day is set as the ISO text the control holds, since what one types
    // into a date field depends on the browser's language.
    void Fill(const QString& label, const QString& value) {
        const QString control = mBrowser->FindByLabel(label);
        const QString tag = mBrowser->Property(control, QStringLiteral("tagName")).toString();
        const QString type = mBrowser->Property(control, QStringLiteral("type")).toString();
        if (tag == QLatin1String("SELECT")) {
            mBrowser->Choose(control, value);
        } else if (type == QLatin1String("checkbox")) {
            mBrowser->Click(control);
        } else if (type == QLatin1String("date")) {
            mBrowser->Execute(QStringLiteral("arguments[0].value = arguments[1];"),
                              {WebDriver::Argument(control), value});
        } else {
            mBrowser->Type(control, value);
        }
    }

    // The hit count the page announces, as a number.
    int64_t ShownCount() {
        static const QRegularExpression kNumber(QStringLiteral("^([\\d,]+) hits?"));
        const QRegularExpressionMatch match = kNumber.match(Shown(QStringLiteral("#count")));
        return match.hasMatch() ? match.captured(1).remove(QLatin1Char(',')).toLongLong() : -1;
    }
    // Clicks button and waits until the count line says something new.
    // Chooses what to do with the hits (join), presses Search and waits for the new count;
    // returns the session's hits as the API counts them, after checking that the page shows the
    // same number (-1 when no count came).
    int64_t Search(const QString& join) {
        mBrowser->Choose(mBrowser->FindByLabel(QStringLiteral("With the hits you have")), join);
        mBrowser->Execute(QStringLiteral("document.getElementById('count').textContent = '';"));
        mBrowser->Click(mBrowser->FindButton(QStringLiteral("Search")));
        if (!mBrowser->WaitFor([&] { return ShownCount() >= 0; })) {
            ADD_FAILURE() << "no count: " << Shown(QStringLiteral("#error")).toStdString();
            return -1;
        }
        const int64_t total = ApiTotal();
        EXPECT_EQ(ShownCount(), total);
        return total;
    }
    void WaitForRowsOf(const QStringList& keys, const char* what) {
        EXPECT_TRUE(mBrowser->WaitFor([&] { return ShownKeys() == keys; }))
            << what << ": shown " << ShownKeys().join(QLatin1Char(' ')).toStdString()
            << "\nexpected " << keys.join(QLatin1Char(' ')).toStdString();
    }

    QTemporaryDir mDir;
    std::unique_ptr<TestDatabase> mStore;
    QProcess mServer;
    quint16 mPort = 0;
    QUrl mBase;
    QString mToken;
    QString mSessionKey;
    std::unique_ptr<WebDriver> mBrowser;
};

TEST_P(SearchPageTest, AScientistSearchesRefinesPagesSortsSavesAndDownloads) {
    WebDriver& browser = *mBrowser;
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    ASSERT_TRUE(browser.WaitForText(QStringLiteral("h2"), QStringLiteral("Sign in")));
    browser.Screenshot(Photo("SignIn"));

    // A wrong token is refused with the server's own error, and the page stays at the sign-in.
    const QString secret = browser.FindByLabel(QStringLiteral("Access token"));
    browser.Type(secret, QStringLiteral("not-a-token"));
    browser.Click(browser.FindButton(QStringLiteral("Sign in")));
    ASSERT_TRUE(browser.WaitForText(QStringLiteral("#error"), QStringLiteral("Sorry")));
    EXPECT_TRUE(ShowsServerError()) << Shown(QStringLiteral("#error")).toStdString();
    EXPECT_FALSE(Visible(QStringLiteral("#search"))) << "the search shows before a sign-in";
    browser.Screenshot(Photo("SignInRefused"));

    browser.Clear(secret);
    ASSERT_NO_FATAL_FAILURE(SignIn());

    // A stored search replaces the session's hits.
    browser.Choose(browser.FindByLabel(QStringLiteral("Stored search")),
                   QStringLiteral("Versions missing an annotation"));
    const int64_t stored = Search(QStringLiteral("replace them"));
    ASSERT_GT(stored, kPageSize) << "too few hits to page through";
    WaitForRowsOf(ApiKeys(QStringLiteral("name"), QStringLiteral("asc")).mid(0, kPageSize),
                  "first page by name");
    browser.Screenshot(Photo("StoredSearch"));

    // Pages forward and back, by keyset.
    const QStringList byName = ApiKeys(QStringLiteral("name"), QStringLiteral("asc"));
    browser.Click(browser.FindButton(QStringLiteral("Next")));
    WaitForRowsOf(byName.mid(kPageSize, kPageSize), "second page");
    EXPECT_TRUE(browser.WaitForText(QStringLiteral("#page-text"), QStringLiteral("Hits 26 to")));
    browser.Screenshot(Photo("SecondPage"));
    browser.Click(browser.FindButton(QStringLiteral("Previous")));
    WaitForRowsOf(byName.mid(0, kPageSize), "back to the first page");
    EXPECT_EQ(browser.Property(browser.FindButton(QStringLiteral("Previous")),
                               QStringLiteral("disabled")),
              QJsonValue(true));

    // Sorting: a click on the sorted column turns it round; the keyboard works the headers too.
    browser.Click(browser.Find(QStringLiteral("#hits th button[data-sort=name]")));
    WaitForRowsOf(ApiKeys(QStringLiteral("name"), QStringLiteral("desc")).mid(0, kPageSize),
                  "by name, descending");
    const QString modified = browser.Find(QStringLiteral("#hits th button[data-sort=modified]"));
    browser.Focus(modified);
    browser.PressKeys(QStringLiteral("\ue007"));  // Enter
    WaitForRowsOf(ApiKeys(QStringLiteral("modified"), QStringLiteral("asc")).mid(0, kPageSize),
                  "by modification, ascending");
    EXPECT_EQ(browser.Execute(QStringLiteral(
                  "return document.querySelector('#hits th[aria-sort]').textContent;")),
              QJsonValue(QStringLiteral("Modified ▲")));
    browser.Screenshot(Photo("SortedByModified"));

    // A refine by criteria keeps those of the hits that also match.
    browser.Click(browser.FindByLabel(QStringLiteral("Criteria")));
    browser.Type(browser.FindByLabel(QStringLiteral("Type")), QStringLiteral("Experiment"));
    const int64_t refined = Search(QStringLiteral("keep only collections also found"));
    EXPECT_LT(refined, stored);
    ASSERT_GT(refined, 0);
    WaitForRowsOf(ApiKeys(QStringLiteral("modified"), QStringLiteral("asc")).mid(0, kPageSize),
                  "refined, by modification");
    browser.Screenshot(Photo("Refined"));

    // Saved as a collection of the notebook, which the page names with its key.
    browser.Click(browser.FindButton(QStringLiteral("Save as a collection")));
    ASSERT_TRUE(browser.WaitForText(QStringLiteral("#saved"), QStringLiteral("Saved")))
        << Shown(QStringLiteral("#error")).toStdString();
    static const QRegularExpression kSaved(
        QStringLiteral("^Saved (\\d+) hits? as the collection \"(.+)\" \\(key (\\d+)\\)\\.$"));
    const QRegularExpressionMatch saved = kSaved.match(Shown(QStringLiteral("#saved")));
    ASSERT_TRUE(saved.hasMatch()) << Shown(QStringLiteral("#saved")).toStdString();
    EXPECT_EQ(saved.captured(1).toLongLong(), refined);
    // Read on a connection of its own, so that it sees what the server committed.
    const auto named =
        mStore->Connect()
            ->Run(QStringLiteral("SELECT name FROM eln_collections WHERE section_set_key = :key"),
                  {{QStringLiteral(":key"), saved.captured(3).toInt()}}, QStringLiteral("test"), 1)
            .Rows();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named.at(0).at(0).toString(), saved.captured(2));
    browser.Screenshot(Photo("Saved"));

    // The download holds every hit, in the order shown.
    browser.Click(browser.FindButton(QStringLiteral("Download CSV")));
    const QString file = browser.DownloadFolder() + QStringLiteral("/hits.csv");
    ASSERT_TRUE(browser.WaitFor([&] { return QFileInfo(file).size() > 0; }, 60000));
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(csv.readAll())
                            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const QStringList header = lines.takeFirst().split(QLatin1Char(','));
    const qsizetype keyColumn = header.indexOf(QStringLiteral("collectionKey"));
    ASSERT_GE(keyColumn, 0) << header.join(QLatin1Char(',')).toStdString();
    QStringList csvKeys;
    for (const QString& line : lines)
        csvKeys << line.section(QLatin1Char(','), keyColumn, keyColumn);
    EXPECT_EQ(csvKeys, ApiKeys(QStringLiteral("modified"), QStringLiteral("asc")));
    EXPECT_EQ(csvKeys.size(), refined);

    // A reload keeps the sign-in (in the tab, never in the address) and shows the session's hits.
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    ASSERT_TRUE(browser.WaitFor([&] { return ShownCount() == refined; }))
        << Shown(QStringLiteral("#count")).toStdString()
        << Shown(QStringLiteral("#error")).toStdString();
    EXPECT_FALSE(Visible(QStringLiteral("#sign-in")));
    EXPECT_FALSE(
        browser.Execute(QStringLiteral("return location.href;")).toString().contains(mToken));

    // A one-line query adds the collections it finds.
    browser.Click(browser.FindByLabel(QStringLiteral("A one-line query")));
    const QString query = browser.FindByLabel(QStringLiteral("Query"));
    browser.Type(query, QStringLiteral("owner:\"O'Brien\" OR name:buffer"));
    const int64_t added = Search(QStringLiteral("add to them"));
    EXPECT_GT(added, refined);
    browser.Screenshot(Photo("QueryAdded"));

    // An error the server reports shows its description, number and source, and the hits stay.
    browser.Clear(query);
    browser.Type(query, QStringLiteral("name:(buffer"));
    browser.Click(browser.FindButton(QStringLiteral("Search")));
    ASSERT_TRUE(browser.WaitForText(QStringLiteral("#error"), QStringLiteral("Sorry")));
    EXPECT_TRUE(ShowsServerError()) << Shown(QStringLiteral("#error")).toStdString();
    EXPECT_EQ(ApiTotal(), added) << "a failed search changed the hits";
    EXPECT_EQ(ShownCount(), added);
    browser.Screenshot(Photo("QueryError"));

    // On a phone-sized screen every control is still there and nothing is cut off sideways.
    browser.Resize(400, 900);
    EXPECT_TRUE(browser.WaitFor([&] {
        return browser
            .Execute(
                QStringLiteral("return document.documentElement.scrollWidth <= window.innerWidth;"))
            .toBool();
    })) << "the page scrolls sideways at 400 px";
    browser.Screenshot(Photo("Narrow"));
}

// Criteria filled in on the page find as many hits as the same criteria given to qvsearch search:
// each row is one form filled in from scratch, and the command line's options for it.
TEST_P(SearchPageTest, CriteriaOnThePageFindWhatTheCommandLineFinds) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> page;  // label, value
        QStringList options;
    };
    const std::vector<Case> cases{
        {"name contains",
         {{"Name", "buffer"}},
         {QStringLiteral("--name"), QStringLiteral("contains:buffer")}},
        {"owner is, created after",
         {{"Owner comparison", "is"},
          {"Owner", "O'Brien"},
          {"Created comparison", "after"},
          {"Created on day", "2022-01-01"}},
         {QStringLiteral("--owner"), QStringLiteral("is:O'Brien"), QStringLiteral("--created"),
          QStringLiteral("after:2022-01-01")}},
        {"state as of a day",
         {{"State comparison", "is"}, {"State", "Approved"}, {"as of", "2023-06-30"}},
         {QStringLiteral("--state"), QStringLiteral("is:Approved"), QStringLiteral("--as-of"),
          QStringLiteral("2023-06-30")}},
        {"type starts with, modified before",
         {{"Type comparison", "starts with"},
          {"Type", "Exp"},
          {"Modified comparison", "before"},
          {"Modified on day", "2023-01-01"}},
         {QStringLiteral("--type"), QStringLiteral("starts-with:Exp"), QStringLiteral("--modified"),
          QStringLiteral("before:2023-01-01")}},
        {"unannotated",
         {{"Only collections without annotations", ""}},
         {QStringLiteral("--unannotated")}},
        {"sections of a type",
         {{"Search for", "sections"}, {"Type comparison", "is"}, {"Type", "Protocol"}},
         {QStringLiteral("--sections"), QStringLiteral("--type"), QStringLiteral("Protocol")}},
    };
    WebDriver& browser = *mBrowser;
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    ASSERT_NO_FATAL_FAILURE(SignIn());
    // The page gives the search the browser's time zone; the command line gets the same.
    const QString zone =
        browser.Execute(QStringLiteral("return Intl.DateTimeFormat().resolvedOptions().timeZone;"))
            .toString();
    static const QRegularExpression kFound(
        QStringLiteral("([\\d,]+) (collections?|sections?) found"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString said;
        RunProgram(QStringList{QStringLiteral("search"), QStringLiteral("--session"),
                               QStringLiteral("cli"), QStringLiteral("--tz"), zone} +
                       c.options,
                   &said);
        const QRegularExpressionMatch found = kFound.match(said);
        ASSERT_TRUE(found.hasMatch()) << said.toStdString();
        const int64_t expected = found.captured(1).remove(QLatin1Char(',')).toLongLong();
        EXPECT_GT(expected, 0) << "a case that finds nothing proves little";

        ASSERT_NO_FATAL_FAILURE(OpenPage());  // a fresh form; the sign-in stays
        browser.Click(browser.FindByLabel(QStringLiteral("Criteria")));
        for (const auto& [label, value] : c.page) {
            Fill(QString::fromUtf8(label), QString::fromUtf8(value));
        }
        EXPECT_EQ(Search(QStringLiteral("replace them")), expected);
    }
    EXPECT_TRUE(browser.Visible(QStringLiteral("#hits th button[data-sort=section]")))
        << "section hits are listed without their section";
    browser.Screenshot(Photo("SectionHits"));
}

INSTANTIATE_TEST_SUITE_P(Databases, SearchPageTest, testing::ValuesIn(AllDatabaseParams()),
                         DatabaseParamNamer());

}  // namespace
}  // namespace qvsearch::test
