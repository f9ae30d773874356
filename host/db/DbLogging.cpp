#include "host/db/DbLogging.h"

Q_LOGGING_CATEGORY(lcHostDb, "qvsearch.host.db")
