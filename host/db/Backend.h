#pragma once

#include "qvsearch/SqlDialect.h"

namespace qvsearch::host {

// The database kinds the reference host opens; the library's dialect translates for each.
using Backend = SqlBackend;

}  // namespace qvsearch::host
