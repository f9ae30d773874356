#include "host/db/DbLogging.h"

// Debug output (every SQL text) is off unless QT_LOGGING_RULES="qvsearch.host.db.debug=true".
Q_LOGGING_CATEGORY(lcHostDb, "qvsearch.host.db", QtInfoMsg)
