/*
 * Parses the trimmed text as a double and rejects non-numbers and infinities. It then rounds with
 * nearbyint (2.5 gives 2 and 3.5 gives 4 in the default mode) and checks the range before
 * narrowing.
 */
#include "engine/XmlValue.h"

#include <cmath>
#include <limits>

#include "qvsearch/Error.h"

namespace qvsearch {

int32_t XmlLong(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) throw Error::TypeMismatch();
    const double rounded = std::nearbyint(number);
    if (rounded < std::numeric_limits<int32_t>::min() ||
        rounded > std::numeric_limits<int32_t>::max()) {
        throw Error::Overflow();
    }
    return static_cast<int32_t>(rounded);
}

}  // namespace qvsearch
