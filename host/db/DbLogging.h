#pragma once

#include <QLoggingCategory>

// The logging category of the host database layer: SQL text at debug level, failures as
// warnings. Bound values and credentials are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcHostDb)
