/*
 * Saves pictures of widgets in a fixed folder under the build directory. Each failed step (making
 * the folder, a null widget, an empty grab, or the PNG save) counts as a non-fatal test failure,
 * and the test goes on.
 */
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace qvsearch::test {

QString ScreenshotFolder() {
    return QStringLiteral(QVSEARCH_BUILD_DIR) + QStringLiteral("/test-output/screenshots");
}

QString SaveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = ScreenshotFolder();
    EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_NE(widget, nullptr) << "no widget for " << path.toStdString();
    // With no widget the path is still returned, but no file is written.
    if (!widget) return path;
    const QPixmap picture = widget->grab();
    EXPECT_FALSE(picture.isNull()) << path.toStdString();
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
    return path;
}

}  // namespace qvsearch::test
