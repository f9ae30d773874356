/*
 * Registers two SQL functions on a SQLite connection. The first is a "lower" that replaces the
 * built-in one with Qt's Unicode lowercasing. The second is qv_current_action, which reads an
 * optional integer through a pointer given at registration. The optional is dereferenced at each
 * call rather than copied, so it must outlive the connection's use of the function. Register is
 * needed once per connection.
 */
#include "qvsearch/SqliteFunctions.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include "qvsearch/Error.h"

namespace qvsearch {

namespace {

const QString kSource = QStringLiteral("SqliteFunctions.Register");

// The function is registered with exactly one argument, so argv[0] always exists; a NULL argument
// gives a NULL result.
void UnicodeLower(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    // The byte count is read after sqlite3_value_text, so it measures the UTF-8 text just
    // obtained.
    const QByteArray lowered = QString::fromUtf8(text, bytes).toLower().toUtf8();
    // SQLite copies the text (SQLITE_TRANSIENT).
    sqlite3_result_text(context, lowered.constData(), static_cast<int>(lowered.size()),
                        reinterpret_cast<sqlite3_destructor_type>(static_cast<intptr_t>(-1)));
}

void CurrentAction(sqlite3_context* context, int /*argc*/, sqlite3_value** /*argv*/) {
    // A null registration pointer and an empty optional both yield SQL NULL.
    const auto* action = static_cast<const std::optional<int32_t>*>(sqlite3_user_data(context));
    if (action != nullptr && action->has_value()) {
        sqlite3_result_int(context, **action);
    } else {
        sqlite3_result_null(context);
    }
}

}  // namespace

void SqliteFunctions::Register(sqlite3* connection, const std::optional<int32_t>* currentAction) {
    if (connection == nullptr) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the SQLite connection is closed"));
    }
    // SQLITE_DETERMINISTIC is allowed because the same text always lowers to the same result,
    // which lets SQLite use the function in indexes.
    int rc = sqlite3_create_function_v2(connection, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                        nullptr, &UnicodeLower, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // Triggers call it, so it may not be SQLITE_DIRECTONLY; it is not deterministic.
        rc = sqlite3_create_function_v2(connection, "qv_current_action", 0, SQLITE_UTF8,
                                        const_cast<std::optional<int32_t>*>(currentAction),
                                        &CurrentAction, nullptr, nullptr, nullptr);
    }
    // If "lower" fails, qv_current_action is never attempted. Either failure reports rc and the
    // connection's error message.
    if (rc != SQLITE_OK) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("[%1] cannot register the notebook's SQLite functions: %2")
                        .arg(rc)
                        .arg(QString::fromUtf8(sqlite3_errmsg(connection))));
    }
}

}  // namespace qvsearch
