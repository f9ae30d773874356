/*
 * Converts database values to text and to 32- and 16-bit integers. NumberOf takes numeric types
 * directly and parses anything else as trimmed C-locale text. RoundedInRange then rejects NULL and
 * non-finite numbers, rounds, and checks the target range. ToInt32 and ToInt16 differ only in that
 * range.
 */
#include "util/DBUtils.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>

#include "qvsearch/Error.h"
#include "util/DateUtils.h"

namespace qvsearch {

QString DBString(const QVariant& value) {
    if (value.isNull()) return QString();
    // Dates use the cells' fixed text form rather than QVariant's own conversion.
    if (value.typeId() == QMetaType::QDateTime) return FormatDateText(value.toDateTime());
    return value.toString();
}

int32_t DBLong(const QVariant& value) {
    if (value.isNull()) return 0;
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return 0;
    // The trimmed text goes on instead of the original variant, so a stored double 7.6 is read
    // back from "7.6" and gives 8.
    return ToInt32(QVariant(text));
}

bool IsNumberValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

namespace {

std::optional<double> NumberOf(const QVariant& value) {
    if (IsNumberValue(value)) return value.toDouble();
    bool ok = false;
    const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    if (!ok) return std::nullopt;
    return number;
}

double RoundedInRange(const QVariant& value, double low, double high) {
    if (value.isNull()) throw Error::InvalidUseOfNull();
    const std::optional<double> number = NumberOf(value);
    if (!number || !std::isfinite(*number)) throw Error::TypeMismatch();
    // nearbyint follows the current rounding mode, which rounds half to even by default: 2.5 gives
    // 2 and 3.5 gives 4. For ToInt16, 32767.6 rounds to 32768 and raises Overflow.
    const double rounded = std::nearbyint(*number);
    if (rounded < low || rounded > high) throw Error::Overflow();
    return rounded;
}

}  // namespace

int32_t ToInt32(const QVariant& value) {
    return static_cast<int32_t>(RoundedInRange(value, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

int16_t ToInt16(const QVariant& value) {
    return static_cast<int16_t>(RoundedInRange(value, std::numeric_limits<int16_t>::min(),
                                               std::numeric_limits<int16_t>::max()));
}

}  // namespace qvsearch
