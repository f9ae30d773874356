/*
 * Converts booleans to and from the words of XML attributes. Reading accepts true/yes, false/no,
 * the empty text and numbers, and raises a type-mismatch Error for anything else.
 */
#include "util/BooleanUtils.h"

#include <QLocale>

#include "qvsearch/Error.h"

namespace qvsearch {

QString XMLBooleanString(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool XMLBoolean(const QString& text) {
    const QString lower = text.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("yes")) return true;
    if (lower == QLatin1String("false") || lower == QLatin1String("no")) return false;
    if (text.isEmpty()) return false;

    // The numeric test follows the user's locale; the value is read locale-independently.
    bool numeric = false;
    const QString trimmed = text.trimmed();
    QLocale::system().toDouble(trimmed, &numeric);
    if (!numeric) QLocale::c().toDouble(trimmed, &numeric);
    // The trimmed text counts as numeric if either locale parses it, and its value comes from the
    // C locale first, so " 0.0 " gives false and "2" gives true.
    if (numeric) {
        bool ok = false;
        double value = QLocale::c().toDouble(trimmed, &ok);
        if (!ok) value = QLocale::system().toDouble(trimmed, &ok);
        return value != 0.0;
    }
    throw Error(Error::kTypeMismatch, QStringLiteral("XMLBoolean"),
                QStringLiteral("the string \"%1\" is not a recognized boolean").arg(text));
}

}  // namespace qvsearch
