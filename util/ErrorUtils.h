#pragma once

#include <QString>

#include "qvsearch/Error.h"

namespace qvsearch {

class IQVFramework;

// Shows a failed user action ("Sorry, " + description, exclamation icon, OK button) through the
// framework's message service and copies it to the framework's log in six lines. Errors 0 and
// 32755 show and log nothing. An empty title becomes "Error in " + the library's folder.
// Without a framework the message goes to standard error and nothing is logged.
void ReportError(const Error& error, const QString& title, IQVFramework* framework);
// Inside a catch block: ReportError of the exception being handled. An exception that is not
// an Error is reported as kObjectError with its text; one that is no std::exception either is
// raised again.
void ReportCaughtError(const QString& title, IQVFramework* framework);

// "==>> Corvane Add-ins: Class.Procedure: description", the form of control event log lines.
QString EventLogLine(const QString& className, const QString& procedure,
                     const QString& description);

// The refusals of the object operations a component object does not support (number
// kObjectError, no source of its own).
Error NotRecognizedError(const QString& typeName);
Error CannotResolveError(const QString& typeName, const QString& description);
Error NotSupportedError(const char* operation, const QString& className);

// The folder that holds the component library file.
QString LibraryFolderPath();

}  // namespace qvsearch
