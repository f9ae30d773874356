/*
 * Saves a widget's picture in ../test-output/screenshots, relative to the test program's folder.
 * Failure shows only as an empty returned path, so the test's result is not touched.
 */
#include "support/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace qvsearch::test {

QString SaveScreenshot(QWidget* widget, const QString& name) {
    if (!widget) return QString();
    QDir folder(QCoreApplication::applicationDirPath() +
                QStringLiteral("/../test-output/screenshots"));
    if (!folder.mkpath(QStringLiteral("."))) return QString();
    const QString path = folder.absoluteFilePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}

}  // namespace qvsearch::test
