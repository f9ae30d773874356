#include "host/db/SqlError.h"

namespace qvsearch::host {

Error SqlError::FromDriver(const QString& source, const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    if (text.isEmpty()) text = QStringLiteral("unknown database error");
    const QString code = error.nativeErrorCode();
    const QString description = code.isEmpty() ? text : QStringLiteral("[%1] %2").arg(code, text);
    return {Error::kObjectError, source, description};
}

}  // namespace qvsearch::host
