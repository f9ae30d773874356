#pragma once

#include <QSettings>
#include <memory>

namespace qvsearch::host {

// Where the window keeps what its user arranged (its geometry, the splitter, the widths of the
// results list's columns) between searches and runs: an INI file "qvsearch/window.ini" in the
// user's configuration folder ($XDG_CONFIG_HOME, else ~/.config; QSettings::setPath moves it).
class WindowSettings {
public:
    static std::unique_ptr<QSettings> Open();
};

}  // namespace qvsearch::host
