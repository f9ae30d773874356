/*
 * Starts chromedriver and a headless Chromium session, then offers blocking test calls that each
 * become one or more W3C WebDriver HTTP requests through Command. The constructor reads the
 * driver's port from its output, opens a session with capabilities and download settings, and sets
 * the implicit element wait. Every later call builds a path under the session with SessionPath.
 * Command turns any failed reply into an Error. Element references travel as strings that
 * ElementOf pulls out of replies and Argument wraps for scripts. Retrying calls poll with WaitFor,
 * or loop as Click does, and share kImplicitWaitMs as their limit. The destructor ends the
 * session, then the driver.
 */
#include "support/WebDriver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest/QTest>

#include "qvsearch/Error.h"
#include "support/HttpClient.h"
#include "support/Screenshot.h"

namespace qvsearch::test {

namespace {

constexpr const char* kSource = "WebDriver";
// The key WebDriver gives an element reference under.
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";
// Set as the driver's implicit wait and reused as the deadline for FindByScript and for Click's
// retries.
constexpr int kImplicitWaitMs = 15000;
// The pause between polls; QTest::qWait keeps Qt events running while it waits.
constexpr int kPollMs = 50;

// Every failure here is an object error with source "WebDriver"; Click tells retryable failures
// apart only by the description text.
Error DriverError(const QString& description) {
    return {Error::kObjectError, QString::fromLatin1(kSource), description};
}

}  // namespace

WebDriver::WebDriver(const QString& folder, int width, int height) : mFolder(folder) {
    // Made before the browser starts, since both the prefs and the DevTools call point at it.
    QDir().mkpath(DownloadFolder());
    // Merged, so the startup line is read whichever output stream the driver writes it to.
    mDriver.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets chromedriver take any free port, which it then reports.
    mDriver.start(QStringLiteral("chromedriver"), {QStringLiteral("--port=0")});
    if (!mDriver.waitForStarted(30000)) {
        throw DriverError(QStringLiteral("chromedriver does not start: ") + mDriver.errorString());
    }
    // It says which port it took once it listens.
    static const QRegularExpression kStarted(QStringLiteral("started successfully on port (\\d+)"));
    QString said;
    QElapsedTimer timer;
    timer.start();
    // Reads whole lines for up to 30 s, waiting at most 1 s for output each round, and stops early
    // if the driver exits; everything read is kept for the error message.
    while (timer.elapsed() < 30000 && mPort == 0) {
        if (!mDriver.canReadLine() && !mDriver.waitForReadyRead(1000)) {
            if (mDriver.state() == QProcess::NotRunning) break;
            continue;
        }
        while (mDriver.canReadLine()) {
            const QString line = QString::fromUtf8(mDriver.readLine());
            said += line;
            const QRegularExpressionMatch match = kStarted.match(line);
            if (match.hasMatch()) {
                // A line ending "started successfully on port 41235." sets mPort to 41235, which
                // ends the loop.
                mPort = static_cast<quint16>(match.captured(1).toUInt());
            }
        }
    }
    if (mPort == 0) throw DriverError(QStringLiteral("chromedriver did not start: ") + said);

    // The window size is in CSS pixels, and the profile lives in the test's folder so runs do not
    // share browser state.
    QJsonArray arguments{QStringLiteral("--headless=new"),
                         QStringLiteral("--disable-gpu"),
                         QStringLiteral("--disable-dev-shm-usage"),
                         QStringLiteral("--no-first-run"),
                         QStringLiteral("--lang=en-GB"),
                         QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
                         QStringLiteral("--user-data-dir=") + folder + QStringLiteral("/profile")};
    // Chromium's sandbox refuses to run as root.
    if (geteuid() == 0) arguments.append(QStringLiteral("--no-sandbox"));
    // These preferences send downloads to DownloadFolder without asking where to save.
    const QJsonObject prefs{{QStringLiteral("download.default_directory"), DownloadFolder()},
                            {QStringLiteral("download.prompt_for_download"), false},
                            {QStringLiteral("intl.accept_languages"), QStringLiteral("en-GB")}};
    const QJsonObject chrome{{QStringLiteral("binary"), QStringLiteral("/usr/bin/chromium")},
                             {QStringLiteral("args"), arguments},
                             {QStringLiteral("prefs"), prefs}};
    // The browser options sit under alwaysMatch, as a W3C new-session request expects.
    const QJsonObject capabilities{
        {QStringLiteral("alwaysMatch"),
         QJsonObject{{QStringLiteral("browserName"), QStringLiteral("chrome")},
                     {QStringLiteral("goog:chromeOptions"), chrome}}}};
    // The session id is read from the reply's value object; an empty id is treated as a failed
    // start.
    const QJsonValue session = Command("POST", QStringLiteral("session"),
                                       QJsonObject{{QStringLiteral("capabilities"), capabilities}});
    mSession = session.toObject().value(QStringLiteral("sessionId")).toString();
    if (mSession.isEmpty()) throw DriverError(QStringLiteral("no browser session"));
    // The implicit wait makes the driver's own element searches, such as Find's, retry for up to
    // 15 s before reporting no such element.
    Command("POST", SessionPath(QStringLiteral("timeouts")),
            QJsonObject{{QStringLiteral("implicit"), kImplicitWaitMs}});
    // Headless Chromium saves downloads only when told where, through its DevTools.
    Command("POST", SessionPath(QStringLiteral("goog/cdp/execute")),
            QJsonObject{{QStringLiteral("cmd"), QStringLiteral("Browser.setDownloadBehavior")},
                        {QStringLiteral("params"),
                         QJsonObject{{QStringLiteral("behavior"), QStringLiteral("allow")},
                                     {QStringLiteral("downloadPath"), DownloadFolder()}}}});
}

WebDriver::~WebDriver() {
    if (!mSession.isEmpty()) {
        // Sent through HttpClient directly, not Command, so a failed reply here raises no Error
        // from the destructor.
        HttpClient(mPort).Send("DELETE", QStringLiteral("/session/") + mSession);
    }
    if (mDriver.state() != QProcess::NotRunning) {
        mDriver.terminate();
        // The driver gets 10 s to end after terminate before it is killed.
        if (!mDriver.waitForFinished(10000)) {
            mDriver.kill();
            mDriver.waitForFinished(10000);
        }
    }
}

// For example, session "abc" and path "url" give "session/abc/url".
QString WebDriver::SessionPath(const QString& path) const {
    return QStringLiteral("session/") + mSession + QLatin1Char('/') + path;
}

QJsonValue WebDriver::Command(const QByteArray& method, const QString& path,
                              const QJsonValue& body) {
    // Only POST carries a body, and a body that is not an object is sent as {}; GET sends nothing.
    const QByteArray payload =
        method == "POST" ? QJsonDocument(body.isObject() ? body.toObject() : QJsonObject())
                               .toJson(QJsonDocument::Compact)
                         : QByteArray();
    const HttpClient::Reply reply =
        HttpClient(mPort).Send(method, QLatin1Char('/') + path, payload);
    // Status 0 means no HTTP answer came back at all, so there is no error object to read.
    if (reply.status == 0) {
        throw DriverError(
            QStringLiteral("%1 %2: no answer").arg(QString::fromLatin1(method), path));
    }
    // WebDriver replies wrap both results and errors in "value"; an error's value holds "error"
    // and "message".
    const QJsonValue value = reply.Json().object().value(QStringLiteral("value"));
    // Any status other than 200 raises Error, for example "POST session/abc/element: no such
    // element: ...".
    if (reply.status != 200) {
        const QJsonObject error = value.toObject();
        throw DriverError(QStringLiteral("%1 %2: %3: %4")
                              .arg(QString::fromLatin1(method), path,
                                   error.value(QStringLiteral("error")).toString(),
                                   error.value(QStringLiteral("message")).toString()));
    }
    return value;
}

QString WebDriver::ElementOf(const QJsonValue& value, const QString& what) const {
    // A reply that is not an object, or that lacks the key, yields an empty string and raises
    // Error naming what was sought.
    const QString element = value.toObject().value(QLatin1String(kElementKey)).toString();
    if (element.isEmpty()) throw DriverError(QStringLiteral("no element ") + what);
    return element;
}

void WebDriver::Open(const QUrl& url) {
    Command("POST", SessionPath(QStringLiteral("url")),
            QJsonObject{{QStringLiteral("url"), url.toString()}});
}

void WebDriver::Resize(int width, int height) {
    // Sets the browser window's size through window/rect.
    Command("POST", SessionPath(QStringLiteral("window/rect")),
            QJsonObject{{QStringLiteral("width"), width}, {QStringLiteral("height"), height}});
}

QString WebDriver::Find(const QString& css) {
    // Relies on the implicit wait set in the constructor, so a missing element fails after about
    // 15 s.
    return ElementOf(Command("POST", SessionPath(QStringLiteral("element")),
                             QJsonObject{{QStringLiteral("using"), QStringLiteral("css selector")},
                                         {QStringLiteral("value"), css}}),
                     css);
}

QString WebDriver::FindByScript(const QString& script, const QJsonArray& arguments,
                                const QString& what) {
    QJsonValue found;
    // Polls until the script returns an object; null is not one. When time runs out, found holds
    // the last answer and ElementOf raises Error.
    WaitFor(
        [&] {
            found = Execute(script, arguments);
            return found.isObject();
        },
        kImplicitWaitMs);
    return ElementOf(found, what);
}

QString WebDriver::FindByLabel(const QString& text) {
    // An exact match on the folded text wins over a prefix match, so "Name" picks the label "Name"
    // before "Name of owner". label.control is the form control the label belongs to.
    return FindByScript(
        QStringLiteral("const fold = (s) => s.replace(/\\s+/g, ' ').trim();"
                       "const labels = [...document.querySelectorAll('label')];"
                       "const label = labels.find((l) => fold(l.textContent) === arguments[0])"
                       "  || labels.find((l) => fold(l.textContent).startsWith(arguments[0]));"
                       "return label ? label.control : null;"),
        {text}, QStringLiteral("labelled \"%1\"").arg(text));
}

QString WebDriver::FindButton(const QString& text) {
    // Only an exact match on the trimmed text counts; the first such button in document order is
    // taken.
    return FindByScript(QStringLiteral("return [...document.querySelectorAll('button')].find("
                                       "  (b) => b.textContent.trim() === arguments[0]) || null;"),
                        {text}, QStringLiteral("button \"%1\"").arg(text));
}

void WebDriver::Click(const QString& element) {
    // An element the page is still showing or laying out (on a busy machine, a moment after the
    // script made it visible or enabled) refuses a click for a while: try again until it takes it.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        try {
            Command("POST", SessionPath(QStringLiteral("element/%1/click").arg(element)),
                    QJsonObject());
            return;
        } catch (const Error& error) {
            // Only these two driver messages mean the element may accept a click later; any other
            // error, or one after 15 s, is raised again.
            const bool notYet = error.Description().contains(QLatin1String("not interactable")) ||
                                error.Description().contains(QLatin1String("click intercepted"));
            if (!notYet || timer.elapsed() > kImplicitWaitMs) throw;
        }
        QTest::qWait(kPollMs);
    }
}

void WebDriver::Choose(const QString& select, const QString& text) {
    // The select goes to the script as an element argument, and clicking the chosen option selects
    // it.
    Click(FindByScript(QStringLiteral("return [...arguments[0].options].find("
                                      "  (o) => o.text.trim().startsWith(arguments[1])) || null;"),
                       {Argument(select), text}, QStringLiteral("option \"%1\"").arg(text)));
}

void WebDriver::Focus(const QString& element) {
    // Moves the focus by script, so no key event reaches the page.
    Execute(QStringLiteral("arguments[0].focus();"), {Argument(element)});
}

QJsonObject WebDriver::Argument(const QString& element) {
    // The shape WebDriver expects for an element reference inside script arguments and returns for
    // found elements.
    return {{QLatin1String(kElementKey), element}};
}

void WebDriver::Type(const QString& element, const QString& text) {
    Command("POST", SessionPath(QStringLiteral("element/%1/value").arg(element)),
            QJsonObject{{QStringLiteral("text"), text}});
}

void WebDriver::Clear(const QString& element) {
    Command("POST", SessionPath(QStringLiteral("element/%1/clear").arg(element)), QJsonObject());
}

void WebDriver::PressKeys(const QString& keys) {
    QJsonArray actions;
    for (const QChar key : keys) {
        actions.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("keyDown")},
                                   {QStringLiteral("value"), QString(key)}});
        actions.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("keyUp")},
                                   {QStringLiteral("value"), QString(key)}});
    }
    // One key input source holding every action, sent in a single request.
    const QJsonObject source{{QStringLiteral("type"), QStringLiteral("key")},
                             {QStringLiteral("id"), QStringLiteral("keyboard")},
                             {QStringLiteral("actions"), actions}};
    Command("POST", SessionPath(QStringLiteral("actions")),
            QJsonObject{{QStringLiteral("actions"), QJsonArray{source}}});
}

QString WebDriver::Text(const QString& element) {
    return Command("GET", SessionPath(QStringLiteral("element/%1/text").arg(element))).toString();
}

QJsonValue WebDriver::Property(const QString& element, const QString& name) {
    return Command("GET", SessionPath(QStringLiteral("element/%1/property/%2").arg(element, name)));
}

bool WebDriver::HasFocus(const QString& element) {
    // Compares the reference of the focused element with element; raises Error when the reply
    // holds no element.
    return ElementOf(Command("GET", SessionPath(QStringLiteral("element/active"))),
                     QStringLiteral("with the focus")) == element;
}

QJsonValue WebDriver::Execute(const QString& script, const QJsonArray& arguments) {
    return Command(
        "POST", SessionPath(QStringLiteral("execute/sync")),
        QJsonObject{{QStringLiteral("script"), script}, {QStringLiteral("args"), arguments}});
}

// The condition runs before any wait, so one that already holds returns true at once.
bool WebDriver::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(kPollMs);
    }
    return true;
}

bool WebDriver::WaitForText(const QString& css, const QString& text, int timeoutMs) {
    // Goes through Shown, so an element that is not rendered counts as having no text.
    return WaitFor([&] { return Shown(css).contains(text); }, timeoutMs);
}

QString WebDriver::Shown(const QString& css) {
    // getClientRects is empty for an element that takes no room, such as one with display:none, so
    // its text reads as empty.
    return Execute(QStringLiteral("const e = document.querySelector(arguments[0]);"
                                  "return e && e.getClientRects().length ? e.innerText : '';"),
                   {css})
        .toString();
}

bool WebDriver::Visible(const QString& css) {
    return Execute(QStringLiteral("const e = document.querySelector(arguments[0]);"
                                  "return !!e && e.getClientRects().length > 0;"),
                   {css})
        .toBool();
}

QString WebDriver::Screenshot(const QString& name) {
    // Measures the full scroll height, so the clip below covers the page past the window's bottom.
    const QJsonObject size =
        Execute(QStringLiteral("const d = document.documentElement;"
                               "return {width: d.clientWidth,"
                               "        height: Math.max(d.scrollHeight, d.clientHeight)};"))
            .toObject();
    const QJsonObject clip{{QStringLiteral("x"), 0},
                           {QStringLiteral("y"), 0},
                           {QStringLiteral("width"), size.value(QStringLiteral("width"))},
                           {QStringLiteral("height"), size.value(QStringLiteral("height"))},
                           {QStringLiteral("scale"), 1}};
    // The DevTools capture returns the PNG as base64 in "data".
    const QJsonValue shot =
        Command("POST", SessionPath(QStringLiteral("goog/cdp/execute")),
                QJsonObject{{QStringLiteral("cmd"), QStringLiteral("Page.captureScreenshot")},
                            {QStringLiteral("params"),
                             QJsonObject{{QStringLiteral("format"), QStringLiteral("png")},
                                         {QStringLiteral("captureBeyondViewport"), true},
                                         {QStringLiteral("clip"), clip}}}});
    // Write failures only fail the test; the path is returned either way.
    const QString folder = ScreenshotFolder();
    EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    const QByteArray png =
        QByteArray::fromBase64(shot.toObject().value(QStringLiteral("data")).toString().toLatin1());
    EXPECT_FALSE(png.isEmpty()) << path.toStdString();
    EXPECT_EQ(file.write(png), png.size()) << path.toStdString();
    return path;
}

}  // namespace qvsearch::test
