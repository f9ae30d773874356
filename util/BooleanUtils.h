#pragma once

#include <QString>

namespace qvsearch {

// "true" or "false".
QString XMLBooleanString(bool value);

// Reads an XML boolean word: "true"/"yes" and "false"/"no" in any case, "" as false, a number as
// true unless zero. Anything else raises error 13 with source "XMLBoolean".
bool XMLBoolean(const QString& text);

}  // namespace qvsearch
