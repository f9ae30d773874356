#include "host/model/HostDate.h"

namespace qvsearch::host {

HostDate::HostDate(const QDateTime& value, int16_t bias) : mBias(bias) { SetValue(value); }

void HostDate::SetValue(const QDateTime& value) {
    if (IsZeroDate(value)) {
        mValue = ZeroDate();
        return;
    }
    // Re-labelled, not converted: the value is a wall-clock reading whose bias is kept apart.
    mValue = QDateTime(value.date(), value.time(), Qt::UTC);
}

}  // namespace qvsearch::host
