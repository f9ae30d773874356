#pragma once

#include <cstdint>

#include <QString>
#include <QVariant>

namespace qvsearch {

// A database value as text: "" for NULL.
QString DBString(const QVariant& value);

// A database value as a 32-bit integer: 0 for NULL or an empty text; error 13 for a value that
// is not a number, error 6 for one out of range.
int32_t DBLong(const QVariant& value);

}  // namespace qvsearch
