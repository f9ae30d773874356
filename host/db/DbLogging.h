#pragma once

#include <QLoggingCategory>

// The logging category of the host database layer: SQL text at debug level, failures as
// warnings. Bound values and credentials are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcHostDb)

// SQLite: the time each write transaction held the notebook's write lock ("write lock held 1.25
// ms by ..."), at info level; off by default.
Q_DECLARE_LOGGING_CATEGORY(lcHostDbWriteLock)
