#pragma once

#include <QString>

class QWidget;

namespace qvsearch::test {

// Saves what widget looks like as <build dir>/test-output/screenshots/<name>.png (the folder is
// made when missing) and returns the file's path; "" when the picture could not be written.
QString SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace qvsearch::test
