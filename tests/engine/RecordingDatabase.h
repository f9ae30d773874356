#pragma once

#include <memory>
#include <optional>

#include <QStringList>

#include "qvsearch/IQVDatabase.h"

namespace qvsearch::test {

// The real host database object seen through a layer that writes down the text of every
// statement the component runs (Execute, ExecuteCommand, QueryValue), in order, before passing
// it on unchanged. Everything else is the real object's, except that it may report a database
// kind the real object refuses to be opened with (a kind other than 1 and 2).
class RecordingDatabase : public IQVDatabase {
public:
    explicit RecordingDatabase(std::shared_ptr<IQVDatabase> database)
        : mDatabase(std::move(database)) {}

    QStringList statements;
    std::optional<int32_t> reportedKind;

    QString TypeName() const override { return mDatabase->TypeName(); }
    int32_t DatabaseKind() const override {
        return reportedKind ? *reportedKind : mDatabase->DatabaseKind();
    }
    std::shared_ptr<IQVConnection> Connection() override { return mDatabase->Connection(); }
    QString WildcardText(int32_t which) const override { return mDatabase->WildcardText(which); }
    QString SqlLiteral(const QVariant& value, bool pattern) const override {
        return mDatabase->SqlLiteral(value, pattern);
    }
    QString TableAlias(const QString& alias) const override { return mDatabase->TableAlias(alias); }
    QString IsNullTest(const QString& column) const override {
        return mDatabase->IsNullTest(column);
    }
    QString ParameterMarker(const QString& name) const override {
        return mDatabase->ParameterMarker(name);
    }
    QVariant DatabaseValue(const QVariant& value) const override {
        return mDatabase->DatabaseValue(value);
    }
    QString LowerCaseFunction() const override { return mDatabase->LowerCaseFunction(); }
    QString AuditTablePrefix() const override { return mDatabase->AuditTablePrefix(); }
    void Execute(const QString& statement, const Params& params) override {
        statements << statement;
        mDatabase->Execute(statement, params);
    }
    std::shared_ptr<IQVCommand> NewCommand() override { return mDatabase->NewCommand(); }
    void ExecuteCommand(IQVCommand& command) override {
        statements << command.CommandText();
        mDatabase->ExecuteCommand(command);
    }
    std::shared_ptr<IQVRecordset> OpenRecordset(const QString& statement, int32_t cursorType,
                                                int32_t lockType, int32_t options) override {
        return mDatabase->OpenRecordset(statement, cursorType, lockType, options);
    }
    std::shared_ptr<IQVRecordset> OpenParameterRecordset(const QString& statement,
                                                         const Params& params) override {
        return mDatabase->OpenParameterRecordset(statement, params);
    }
    QVariant QueryValue(const QString& statement) override {
        statements << statement;
        return mDatabase->QueryValue(statement);
    }
    QVariant ParameterQueryValue(const QString& statement, const Params& params) override {
        return mDatabase->ParameterQueryValue(statement, params);
    }

private:
    const std::shared_ptr<IQVDatabase> mDatabase;
};

}  // namespace qvsearch::test
