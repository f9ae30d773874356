#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <functional>

namespace qvsearch::test {

// Headless Chromium driven through chromedriver's W3C WebDriver protocol, with blocking calls for
// tests. The driver runs on a port it picks itself, the browser on a profile and a download folder
// in folder (a test's temporary directory), and both end with this object. Every call that fails
// (the browser refuses, an element is missing when the wait runs out) raises Error with the
// driver's message; waits poll until their condition holds or their time runs out, never
// sleeping a fixed time.
class WebDriver {
public:
    // Starts the driver and a browser window of width x height CSS pixels.
    WebDriver(const QString& folder, int width, int height);
    ~WebDriver();
    WebDriver(const WebDriver&) = delete;
    WebDriver& operator=(const WebDriver&) = delete;

    // Where the browser saves downloads.
    QString DownloadFolder() const { return mFolder + QStringLiteral("/downloads"); }

    void Open(const QUrl& url);
    void Resize(int width, int height);

    // An element's WebDriver reference, waiting up to the driver's implicit wait for it.
    QString Find(const QString& css);
    // The form control whose label's text starts with text (as a user reads it, white space
    // folded), waiting for it as Find does.
    QString FindByLabel(const QString& text);
    // The button whose text is text.
    QString FindButton(const QString& text);

    void Click(const QString& element);
    // Chooses the option of a drop-down list whose text starts with text, as a click would,
    // waiting for the option as Find does.
    void Choose(const QString& select, const QString& text);
    // Gives element the focus, as Tab would.
    void Focus(const QString& element);
    // Types text into element as key presses (it gets the focus first).
    void Type(const QString& element, const QString& text);
    void Clear(const QString& element);
    // Presses keys (WebDriver key codes allowed, "\ue004" is Tab) in whatever has the focus.
    void PressKeys(const QString& keys);
    // The rendered text of element; a property of it (value, checked, disabled...).
    QString Text(const QString& element);
    QJsonValue Property(const QString& element, const QString& name);
    // Whether the element that has the focus is element.
    bool HasFocus(const QString& element);

    // An element as an argument of Execute.
    static QJsonObject Argument(const QString& element);
    // Runs script (a function body; its arguments in arguments) in the page and returns what it
    // returns.
    QJsonValue Execute(const QString& script, const QJsonArray& arguments = {});

    // Waits until condition holds, polling; false when timeoutMs passes first.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 30000);
    // The rendered text of the first element that matches css; empty when none does or it is
    // not shown.
    QString Shown(const QString& css);
    // Whether an element matches css and takes room on the page.
    bool Visible(const QString& css);
    // Waits until the text of the first element that matches css contains text.
    bool WaitForText(const QString& css, const QString& text, int timeoutMs = 30000);

    // Saves the whole page, beyond the window's height too, as <ScreenshotFolder()>/<name>.png
    // and returns the path.
    QString Screenshot(const QString& name);

private:
    QJsonValue Command(const QByteArray& method, const QString& path,
                       const QJsonValue& body = QJsonValue());
    QString SessionPath(const QString& path) const;
    // The element script returns for arguments, polling until it returns one.
    QString FindByScript(const QString& script, const QJsonArray& arguments, const QString& what);
    QString ElementOf(const QJsonValue& value, const QString& what) const;

    QString mFolder;
    QProcess mDriver;
    quint16 mPort = 0;  // the driver's, on 127.0.0.1
    QString mSession;
};

}  // namespace qvsearch::test
