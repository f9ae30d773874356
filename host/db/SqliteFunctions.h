#pragma once

#include <QSqlDatabase>
#include <cstdint>
#include <optional>

namespace qvsearch::host {

// The functions the notebook needs on every SQLite connection; SQLite keeps application-defined
// functions per connection, so they are registered on each connection opened:
//   lower(text)          Unicode case folding (the built-in one folds ASCII only)
//   qv_current_action()  the key of the connection's open action, NULL outside an action (read
//                        by the audit triggers)
class SqliteFunctions {
public:
    // currentAction is borrowed: it must outlive the connection (or its closing).
    // Raises Error when db is not an open SQLite connection or registration fails.
    static void Register(QSqlDatabase& db, const std::optional<int32_t>* currentAction);
};

}  // namespace qvsearch::host
