#pragma once

#include <QString>

class QWidget;

namespace qvsearch::test {

// The folder the tests save pictures of controls in: <build dir>/test-output/screenshots.
QString ScreenshotFolder();
// Saves what widget shows as <ScreenshotFolder()>/<name>.png and returns the file's path; the
// test fails when the picture cannot be saved.
QString SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace qvsearch::test
