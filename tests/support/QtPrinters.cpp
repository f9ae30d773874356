/*
 * Formats Qt values as readable text for GoogleTest messages: strings in quotes, lists in
 * brackets, dates in ISO form, and variants as their value followed by their type name.
 */
#include "support/QtPrinters.h"

void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

void PrintTo(const QStringList& value, std::ostream* os) {
    *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}

void PrintTo(const QDateTime& value, std::ostream* os) {
    *os << value.toString(Qt::ISODate).toStdString();
}

void PrintTo(const QVariant& value, std::ostream* os) {
    // An invalid variant prints only NULL, while a valid null one also gets its type name, so a
    // null int and a null string read differently.
    if (!value.isValid() || value.isNull()) {
        *os << "NULL";
        if (value.isValid()) *os << " (" << value.typeName() << ')';
        return;
    }
    if (value.typeId() == QMetaType::QDateTime) {
        PrintTo(value.toDateTime(), os);
    } else {
        *os << value.toString().toStdString();
    }
    *os << " (" << value.typeName() << ')';
}
