#include "util/DBUtils.h"

#include <cmath>
#include <limits>

#include <QDateTime>

#include "qvsearch/Error.h"
#include "util/DateUtils.h"

namespace qvsearch {

QString DBString(const QVariant& value) {
    if (value.isNull()) return QString();
    if (value.typeId() == QMetaType::QDateTime) return FormatDateText(value.toDateTime());
    return value.toString();
}

int32_t DBLong(const QVariant& value) {
    if (value.isNull()) return 0;
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok) throw Error::TypeMismatch(QStringLiteral("DBLong"));
    // The run time rounds half to even when it converts to an integer.
    const double rounded = std::nearbyint(number);
    if (rounded < std::numeric_limits<int32_t>::min() ||
        rounded > std::numeric_limits<int32_t>::max()) {
        throw Error::Overflow(QStringLiteral("DBLong"));
    }
    return static_cast<int32_t>(rounded);
}

}  // namespace qvsearch
