#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "qvsearch/IQVDatabase.h"

namespace qvsearch::host {
class Database;
}

namespace qvsearch::test {

// The real host database object seen through a layer that writes down every statement the
// component runs through it, word for word as the component built it (before the dialect
// translates it), in order, with its parameters; the command text stands for ExecuteCommand.
// Everything is passed on unchanged, except that the layer may report a database kind the real
// object refuses to be opened with (a kind other than 1 and 2) and an audit table prefix. A test
// that needs a statement to fail asks the real object (Real().FailStatement).
class RecordingDatabase : public IQVDatabase {
public:
    explicit RecordingDatabase(std::shared_ptr<host::Database> database);

    // Statements run so far and the parameters each was given, in the same order.
    QStringList statements;
    std::vector<Params> parameters;
    // The kind DatabaseKind reports instead of the connection's.
    std::optional<int32_t> reportedKind;
    // The prefix AuditTablePrefix reports instead of the real object's (none), as a host that
    // keeps the audit tables under other names.
    std::optional<QString> reportedAuditPrefix;

    void Clear();
    // The database itself, for the test's own statements (not written down).
    host::Database& Real() const { return *mDatabase; }

    QString TypeName() const override;
    int32_t DatabaseKind() const override;
    std::shared_ptr<IQVConnection> Connection() override;
    QString WildcardText(int32_t which) const override;
    QString SqlLiteral(const QVariant& value, bool pattern) const override;
    QString TableAlias(const QString& alias) const override;
    QString IsNullTest(const QString& column) const override;
    QString ParameterMarker(const QString& name) const override;
    QVariant DatabaseValue(const QVariant& value) const override;
    QString LowerCaseFunction() const override;
    QString AuditTablePrefix() const override;
    void Execute(const QString& statement, const Params& params) override;
    std::shared_ptr<IQVCommand> NewCommand() override;
    void ExecuteCommand(IQVCommand& command) override;
    std::shared_ptr<IQVRecordset> OpenRecordset(const QString& statement, int32_t cursorType,
                                                int32_t lockType, int32_t options) override;
    std::shared_ptr<IQVRecordset> OpenParameterRecordset(const QString& statement,
                                                         const Params& params) override;
    QVariant QueryValue(const QString& statement) override;
    QVariant ParameterQueryValue(const QString& statement, const Params& params) override;

private:
    void Note(const QString& statement, const Params& params);

    const std::shared_ptr<host::Database> mDatabase;
};

}  // namespace qvsearch::test
