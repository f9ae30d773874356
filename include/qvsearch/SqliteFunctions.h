#pragma once

#include <cstdint>
#include <optional>

#include "qvsearch/Export.h"

struct sqlite3;

namespace qvsearch {

/// The SQL functions a notebook of the reference schema needs on every SQLite connection. SQLite
/// keeps application-defined functions per connection, so a host registers them on each
/// connection it opens, before the first statement:
///   lower(text)          Unicode case folding (SQLite's own folds ASCII only); the component's
///                        case-insensitive conditions use it (IQVDatabase::LowerCaseFunction)
///   qv_current_action()  the key of the connection's open action, NULL outside an action; the
///                        audit triggers of the criteria tables call it, and refuse a write
///                        outside an action
class QVSEARCH_EXPORT SqliteFunctions {
public:
    /// currentAction is borrowed and read at every call of qv_current_action(): it must outlive
    /// the connection (or its closing); null when the host never writes criteria (the function
    /// then always returns NULL). Raises Error (kObjectError, its SQLite result code in the
    /// description) when connection is null or SQLite refuses a function.
    static void Register(sqlite3* connection, const std::optional<int32_t>* currentAction);
};

}  // namespace qvsearch
