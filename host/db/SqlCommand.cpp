/*
 * Stores a command's connection, type, text and parameters for Database::ExecuteCommand.
 * AddParameter converts each non-null value by its declared type and appends it in call order, and
 * Parameters returns name/value pairs in that same order. A value its type cannot hold raises
 * Error with source Command.AddParameter.
 */
#include "host/db/SqlCommand.h"

#include <QDateTime>

#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("Command.AddParameter");

QVariant AsInteger(const QString& name, const QVariant& value) {
    // Booleans become 1 or 0 here because their text "true" or "false" would not parse as a
    // number.
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    bool ok = false;
    // Decimal text is accepted after trimming, e.g. " 42 " gives 42, while "4.5" or empty text
    // raises Error.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("parameter %1 is an integer parameter").arg(name));
    }
    return number;
}

QVariant AsDate(const QString& name, const QVariant& value) {
    QDateTime dateTime;
    if (value.typeId() == QMetaType::QDateTime) {
        dateTime = value.toDateTime();
    } else if (value.typeId() == QMetaType::QDate) {
        // A date alone stands for midnight UTC of that day.
        dateTime = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    } else {
        QString text = value.toString().trimmed();
        // Accepts both a 'T' and a space between date and time; fractional seconds or a zone
        // suffix do not match the format and raise Error.
        text.replace(QLatin1Char('T'), QLatin1Char(' '));
        dateTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Text is read as a UTC wall time, not as the machine's local time.
        dateTime.setTimeSpec(Qt::UTC);
    }
    if (!dateTime.isValid()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("parameter %1 is a date parameter").arg(name));
    }
    // A date-time in another zone is converted, so every accepted date is stored in UTC.
    return dateTime.timeSpec() == Qt::UTC ? dateTime : dateTime.toUTC();
}

}  // namespace

QString SqlCommand::TypeName() const { return QStringLiteral("Command"); }

void SqlCommand::SetActiveConnection(std::shared_ptr<IQVConnection> connection) {
    mConnection = std::move(connection);
}

void SqlCommand::SetCommandType(int32_t type) { mCommandType = type; }

void SqlCommand::SetCommandText(const QString& text) { mText = text; }

QString SqlCommand::CommandText() const { return mText; }

void SqlCommand::AddParameter(const QString& name, int32_t type, int32_t size,
                              const QVariant& value) {
    QVariant stored;
    // A null or invalid value is stored as an invalid QVariant whatever the type, so it is never
    // converted and never raises.
    if (value.isValid() && !value.isNull()) {
        switch (type) {
            case kParamInteger:
                stored = AsInteger(name, value);
                break;
            case kParamBoolean:
                stored = value.toBool() ? 1 : 0;
                break;
            case kParamDate:
                stored = AsDate(name, value);
                break;
            case kParamWideText:
                stored = value.toString();
                break;
            default:
                stored = value;
                break;
        }
    }
    mParameters.push_back({name, type, size, stored});
}

int32_t SqlCommand::ParameterCount() const { return static_cast<int32_t>(mParameters.size()); }

Params SqlCommand::Parameters() const {
    Params params;
    params.reserve(mParameters.size());
    for (const Parameter& parameter : mParameters)
        params.emplace_back(parameter.name, parameter.value);
    return params;
}

}  // namespace qvsearch::host
