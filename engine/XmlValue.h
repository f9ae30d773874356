#pragma once

#include <cstdint>

#include <QString>

namespace qvsearch {

// The run time's conversion of a text (an attribute of a command or configuration document) to
// a signed 32-bit integer: blanks around the number are ignored and a fraction is rounded half
// to even. Raises error 13 for a text that is not a number (the empty text included) and error
// 6 for a number out of range.
int32_t XmlLong(const QString& text);

}  // namespace qvsearch
