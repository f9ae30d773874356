#pragma once

#include <QString>

namespace qvsearch {

// Raises kObjectError with source when the program has no widget application (a command line
// runs with a core application only): windows and dialogs cannot be made there, and Qt would
// end the program if one were.
void RequireWidgetApplication(const QString& source);

}  // namespace qvsearch
