#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>

#include "qvsearch/Error.h"
#include "util/DBUtils.h"
#include "util/ErrorUtils.h"

namespace qvsearch {

// Conversions the cells and fields apply to values read from criteria rows and XML attributes,
// raising the run time's errors: 94 (invalid use of Null), 13 (type mismatch), 6 (overflow).

// A Boolean column: a number (non-zero is true) or the words "true"/"false". NULL raises 94.
bool StoredBoolean(const QVariant& value);

// A date-time column as a zone-free calendar value (Qt::UTC, see Types.h); nothing for NULL or
// the empty text. The backend's own time spec is dropped, never converted, so a stored UTC
// instant stays the same wall-clock value whatever the machine's zone.
std::optional<QDateTime> StoredDate(const QVariant& value);

// Two date values are the same: equal instants, or both "no date".
bool SameDateValue(const QDateTime& a, const QDateTime& b);

// XML attributes of the cells' elements. An absent attribute reads as nothing; texts are UTF-8.
std::optional<QString> AttributeText(pugi::xml_node element, const char* name);
// An XML boolean attribute read with XMLBoolean (error 13 for a word it does not know).
std::optional<bool> BooleanAttribute(pugi::xml_node element, const char* name);
void SetAttribute(pugi::xml_node element, const char* name, const QString& text);
// Appends a new element name as the last child of parent; an empty parent raises 91.
pugi::xml_node AppendElement(pugi::xml_node parent, const char* name);

}  // namespace qvsearch
