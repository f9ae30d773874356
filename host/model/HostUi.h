#pragma once

#include <QString>

#include "qvsearch/IQVFramework.h"

namespace qvsearch::host {

// The user-interface services of the host that the framework passes requests to. The command line
// writes to the console; a windowed host shows real dialogs.
class HostUi {
public:
    virtual ~HostUi() = default;
    // Shows text with an OK button only; returns when the user has seen it.
    virtual void ShowMessage(const QString& text, const QString& title, MessageIconEnum icon) = 0;
};

}  // namespace qvsearch::host
