#pragma once

#include <QString>

#include "qvsearch/Error.h"

namespace qvsearch::host {

// A command line that cannot be run as given (unknown command or option, a bad value). Reported
// like every error ("Sorry, " + description) but ends the process with exit code 2.
class CliUsageError : public Error {
public:
    explicit CliUsageError(const QString& description)
        : Error(kObjectError, QStringLiteral("qvsearch"), description) {}
};

}  // namespace qvsearch::host
