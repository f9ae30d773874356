#include "host/db/DbLogging.h"

// Debug output (every SQL text) is off unless QT_LOGGING_RULES="qvsearch.host.db.debug=true".
Q_LOGGING_CATEGORY(lcHostDb, "qvsearch.host.db", QtInfoMsg)

// SQLite: how long each write transaction held the notebook's write lock, at info level, off
// unless QT_LOGGING_RULES="qvsearch.host.db.writelock.info=true" (the load benchmark reads it).
Q_LOGGING_CATEGORY(lcHostDbWriteLock, "qvsearch.host.db.writelock", QtWarningMsg)
