/*
 * Guards code that makes windows by checking the kind of application object at call time.
 */
#include "util/WidgetApplication.h"

#include <QApplication>

#include "qvsearch/Error.h"

namespace qvsearch {

void RequireWidgetApplication(const QString& source) {
    // qobject_cast gives null both when no application exists and when the application is only a
    // core or GUI application, so either case raises.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) return;
    throw Error(Error::kObjectError, source,
                QStringLiteral("windows cannot be shown: the program has no graphical user "
                               "interface"));
}

}  // namespace qvsearch
