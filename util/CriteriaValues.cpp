/*
 * Reads criteria-row values and XML attributes as booleans, zone-free dates and texts, and appends
 * elements and attributes to pugixml nodes, passing texts through UTF-8 both ways. Text that
 * cannot be read raises the run time's Error.
 */
#include "util/CriteriaValues.h"

#include <QLocale>

#include "qvsearch/Types.h"
#include "util/BooleanUtils.h"
#include "util/DateUtils.h"

namespace qvsearch {

bool StoredBoolean(const QVariant& value) {
    if (value.isNull()) throw Error::InvalidUseOfNull();
    // A value held as a number is tested directly, so a Bool true (1.0) and 0.5 are both true.
    // Text goes to the words and then to a C-locale number, so " 2 " gives true.
    if (IsNumberValue(value)) return value.toDouble() != 0.0;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok) throw Error::TypeMismatch();
    return number != 0.0;
}

std::optional<QDateTime> StoredDate(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime stored = value.toDateTime();
        if (!stored.isValid()) return std::nullopt;
        // Rebuilt from date and time so the stored time spec is dropped: 10:00 local stays 10:00
        // UTC.
        return QDateTime(stored.date(), stored.time(), Qt::UTC);
    }
    if (value.typeId() == QMetaType::QDate) {
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    }
    const QString text = value.toString();
    if (text.trimmed().isEmpty()) return std::nullopt;
    const std::optional<QDateTime> parsed = ParseDateText(text);
    if (!parsed) throw Error::TypeMismatch();
    return parsed;
}

bool SameDateValue(const QDateTime& a, const QDateTime& b) {
    const bool aZero = IsZeroDate(a);
    const bool bZero = IsZeroDate(b);
    // A zero date matches only another zero date, whatever the instants.
    if (aZero || bZero) return aZero == bZero;
    return a == b;
}

std::optional<QString> AttributeText(pugi::xml_node element, const char* name) {
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) return std::nullopt;
    return QString::fromUtf8(attribute.value());
}

std::optional<bool> BooleanAttribute(pugi::xml_node element, const char* name) {
    const std::optional<QString> text = AttributeText(element, name);
    if (!text) return std::nullopt;
    return XMLBoolean(*text);
}

void SetAttribute(pugi::xml_node element, const char* name, const QString& text) {
    element.append_attribute(name).set_value(text.toUtf8().constData());
}

pugi::xml_node AppendElement(pugi::xml_node parent, const char* name) {
    if (!parent) throw Error::MissingObject();
    pugi::xml_node element = parent.append_child(name);
    // append_child returns an empty node when the parent cannot take the child, and that also
    // raises MissingObject.
    if (!element) throw Error::MissingObject();
    return element;
}

}  // namespace qvsearch
