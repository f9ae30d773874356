#pragma once

#include <QString>
#include <memory>

#include "qvsearch/Error.h"
#include "qvsearch/IQVFramework.h"

namespace qvsearch::host {

// The user-interface services of the host that the framework passes requests to. The command line
// writes to the console; a windowed host shows real dialogs.
class HostUi {
public:
    virtual ~HostUi() = default;
    // Shows text with an OK button only; returns when the user has seen it.
    virtual void ShowMessage(const QString& text, const QString& title, MessageIconEnum icon) = 0;
    // A new section control for framework's component objects. A user interface without windows
    // (the command line) raises Error.
    virtual std::shared_ptr<IQVSectionCtl> NewSectionCtl(std::shared_ptr<IQVFramework> framework) {
        (void)framework;
        throw Error::Object(
            QStringLiteral("the results list needs a window; open the notebook with qvsearch gui"));
    }
};

}  // namespace qvsearch::host
