#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace qvsearch::test {

// A private X server (Xvfb) for driving a program's windows with real input events (xdotool)
// and photographing the screen (ImageMagick's import). The server ends with the object.
class VirtualDisplay {
public:
    // Starts Xvfb on a free display of width x height; Started() says whether it runs.
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Started() const { return mStarted; }
    // ":N", for DISPLAY.
    QString Name() const { return QStringLiteral(":%1").arg(mNumber); }

    // Runs xdotool with arguments on this display; its standard output, trimmed. Fails the test
    // when it does not succeed within timeoutMs.
    QString Xdotool(const QStringList& arguments, int timeoutMs = 30000) const;
    // Saves the whole screen as <ScreenshotFolder()>/<name>.png and returns the path.
    QString Screenshot(const QString& name) const;
    // The same of one window (an id xdotool gave), without the rest of the screen.
    QString Screenshot(const QString& name, const QString& window) const;

private:
    QProcess mServer;
    int mNumber = 0;
    bool mStarted = false;
};

}  // namespace qvsearch::test
