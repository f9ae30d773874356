#pragma once

#include <QDateTime>
#include <cstdint>

#include "qvsearch/IQVFramework.h"
#include "qvsearch/Types.h"

namespace qvsearch::host {

// A date-time value with its time-zone bias in minutes (UTC = value + bias). The value is a
// zone-free calendar value (Qt::UTC used as "no zone"); ZeroDate() means no date and is the
// initial value.
class HostDate : public IQVDate {
public:
    HostDate() = default;
    HostDate(const QDateTime& value, int16_t bias);

    QString TypeName() const override { return QStringLiteral("HostDate"); }
    QDateTime Value() const override { return mValue; }
    void SetValue(const QDateTime& value) override;
    int16_t Bias() const override { return mBias; }
    void SetBias(int16_t bias) override { mBias = bias; }

private:
    QDateTime mValue = ZeroDate();
    int16_t mBias = 0;
};

}  // namespace qvsearch::host
