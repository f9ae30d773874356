#pragma once

#include <QString>

class QWidget;

namespace qvsearch::test {

// Saves what widget shows as <build dir>/test-output/screenshots/<name>.png (the build dir is the
// parent of the test program's folder) and returns the file's path; an empty path when it could
// not be saved.
QString SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace qvsearch::test
