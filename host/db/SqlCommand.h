#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

#include "qvsearch/IQVDatabase.h"

namespace qvsearch::host {

// A command to fill and run through Database::ExecuteCommand: canonical SQL text and named
// input parameters. Parameter values are kept as the database stores them, by their declared
// type: integers (kParamInteger, from numbers or decimal text), Booleans as 0/1
// (kParamBoolean), date-times in UTC (kParamDate), text (kParamWideText).
class SqlCommand : public IQVCommand {
public:
    struct Parameter {
        QString name;
        int32_t type = 0;
        int32_t size = 0;
        QVariant value;
    };

    QString TypeName() const override;

    void SetActiveConnection(std::shared_ptr<IQVConnection> connection) override;
    void SetCommandType(int32_t type) override;
    void SetCommandText(const QString& text) override;
    QString CommandText() const override;
    // Raises Error for a value that the declared type cannot hold (an integer parameter given
    // a text that is not a number, a date parameter given a text that is not a date).
    void AddParameter(const QString& name, int32_t type, int32_t size,
                      const QVariant& value) override;
    int32_t ParameterCount() const override;
    Params Parameters() const override;

    std::shared_ptr<IQVConnection> ActiveConnection() const { return mConnection; }
    int32_t CommandType() const { return mCommandType; }
    const std::vector<Parameter>& TypedParameters() const { return mParameters; }

private:
    std::shared_ptr<IQVConnection> mConnection;
    int32_t mCommandType = 1;
    QString mText;
    std::vector<Parameter> mParameters;
};

}  // namespace qvsearch::host
