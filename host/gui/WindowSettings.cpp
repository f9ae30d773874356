/*
 * Opens a fresh QSettings on the user-scope INI file of organization qvsearch, application window;
 * the caller owns it.
 */
#include "host/gui/WindowSettings.h"

namespace qvsearch::host {

std::unique_ptr<QSettings> WindowSettings::Open() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("qvsearch"), QStringLiteral("window"));
}

}  // namespace qvsearch::host
