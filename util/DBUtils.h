#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

namespace qvsearch {

// A database value as text: "" for NULL.
QString DBString(const QVariant& value);

// A database value as a 32-bit integer: 0 for NULL or an empty text; error 13 for a value that
// is not a number, error 6 for one out of range.
int32_t DBLong(const QVariant& value);

// The run time's conversion of a value (a number, or a number given as text) to a 32-bit or
// 16-bit integer: blanks around a text are ignored and a fraction is rounded half to even.
// Raises 94 for NULL, 13 when it is not a number (the empty text included), 6 when out of range.
int32_t ToInt32(const QVariant& value);
int16_t ToInt16(const QVariant& value);

// Whether the value is held as a number (not as text).
bool IsNumberValue(const QVariant& value);

}  // namespace qvsearch
