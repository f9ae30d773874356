#include "host/db/SqlError.h"

namespace qvsearch::host {

Error SqlError::FromDriver(const QString& source, const QSqlError& error) {
    // QPSQL gives "ERROR:  message", then LINE and CONTEXT lines and "(SQLSTATE)"; the message
    // line is the one for people, the code goes in front.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    for (const QLatin1String prefix : {QLatin1String("ERROR:"), QLatin1String("FATAL:")}) {
        if (text.startsWith(prefix)) text = text.mid(prefix.size()).trimmed();
    }
    const QString code = error.nativeErrorCode();
    const QString codeSuffix = QStringLiteral("(%1)").arg(code);
    if (!code.isEmpty() && text.endsWith(codeSuffix)) text.chop(codeSuffix.size());
    text = text.trimmed();
    if (text.isEmpty()) text = QStringLiteral("unknown database error");
    const QString description = code.isEmpty() ? text : QStringLiteral("[%1] %2").arg(code, text);
    return {Error::kObjectError, source, description};
}

}  // namespace qvsearch::host
