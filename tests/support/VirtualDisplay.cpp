/*
 * Runs a private Xvfb server for a test and drives it with outside tools. The constructor picks a
 * display number that has no socket or lock file, starts Xvfb, and waits until its socket appears.
 * The destructor stops the server. Xdotool and Screenshot run xdotool and import against Name().
 * Problems are reported through gtest failures rather than exceptions, so a test goes on and
 * should check Started().
 */
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtTest/QTest>

#include "support/Screenshot.h"

namespace qvsearch::test {

namespace {

// The Unix socket an X server opens for display number, as the constructor and its readiness wait
// check.
QString SocketOf(int number) { return QStringLiteral("/tmp/.X11-unix/X%1").arg(number); }

}  // namespace

// The search starts at 100 plus the pid modulo 400; pid 12345 gives 445, then moves up past any
// number with a socket or lock file.
VirtualDisplay::VirtualDisplay(int width, int height) {
    // A display no other server uses: from a number of this process, past any socket there.
    for (mNumber = 100 + static_cast<int>(QCoreApplication::applicationPid() % 400);
         QFileInfo::exists(SocketOf(mNumber)) ||
         QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(mNumber));
         ++mNumber) {
    }
    mServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mServer.start(QStringLiteral("Xvfb"),
                  {Name(), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-dpi"), QStringLiteral("96")});
    // A started process only means Xvfb launched; the display may not accept clients yet.
    if (!mServer.waitForStarted(10000)) {
        ADD_FAILURE() << "Xvfb does not start (install the xvfb package)";
        return;
    }
    // Waits up to 30 s for the socket or for Xvfb to exit; the Running check makes a server that
    // quit count as not started.
    mStarted = QTest::qWaitFor(
        [this] {
            return QFileInfo::exists(SocketOf(mNumber)) ||
                   mServer.state() == QProcess::NotRunning;
        },
        30000) &&
               mServer.state() == QProcess::Running;
    if (!mStarted) ADD_FAILURE() << "Xvfb did not open display " << Name().toStdString();
}

VirtualDisplay::~VirtualDisplay() {
    // Nothing to stop when Xvfb never started or has already ended.
    if (mServer.state() == QProcess::NotRunning) return;
    mServer.terminate();
    // Xvfb gets 10 s to end after terminate before it is killed.
    if (!mServer.waitForFinished(10000)) {
        mServer.kill();
        mServer.waitForFinished();
    }
}

QString VirtualDisplay::Xdotool(const QStringList& arguments, int timeoutMs) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child sees this display; this process's own DISPLAY stays as it was.
    environment.insert(QStringLiteral("DISPLAY"), Name());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    // A hung xdotool is killed and the call returns an empty string after failing the test.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << " did not finish";
        return QString();
    }
    EXPECT_EQ(process.exitCode(), 0) << "xdotool " << arguments.join(' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    // Trimmed so an answer such as a window id can be passed straight to Screenshot.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString VirtualDisplay::Screenshot(const QString& name) const {
    // "root" is the X root window, so the whole screen is taken.
    return Screenshot(name, QStringLiteral("root"));
}

QString VirtualDisplay::Screenshot(const QString& name, const QString& window) const {
    const QString path = QDir(ScreenshotFolder()).filePath(name + QStringLiteral(".png"));
    QDir().mkpath(ScreenshotFolder());
    QProcess process;
    process.start(QStringLiteral("import"),
                  {QStringLiteral("-display"), Name(), QStringLiteral("-window"), window, path});
    // A failed capture only fails the test; the path is returned even when no file was written.
    EXPECT_TRUE(process.waitForFinished(30000) && process.exitCode() == 0)
        << "import (imagemagick) could not photograph the screen: "
        << process.readAllStandardError().toStdString();
    return path;
}

}  // namespace qvsearch::test
