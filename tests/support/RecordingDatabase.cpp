/*
 * Wraps the real host database so that each statement run through it is appended to statements,
 * and its parameters to parameters, before being forwarded. Dialect questions such as literals,
 * markers, aliases and wildcards pass straight through and are not recorded. When they are set,
 * reportedKind and reportedAuditPrefix replace the real object's answers. Both lists grow and
 * clear together, so statements[i] always pairs with parameters[i].
 */
#include "support/RecordingDatabase.h"

#include "host/db/Database.h"

namespace qvsearch::test {

RecordingDatabase::RecordingDatabase(std::shared_ptr<host::Database> database)
    : mDatabase(std::move(database)) {}

// Both lists are cleared together so that their indexes keep matching.
void RecordingDatabase::Clear() {
    statements.clear();
    parameters.clear();
}

// Every recording override calls this before forwarding, so a statement that then throws in the
// real database is still written down.
void RecordingDatabase::Note(const QString& statement, const Params& params) {
    statements << statement;
    parameters.push_back(params);
}

QString RecordingDatabase::TypeName() const { return mDatabase->TypeName(); }
int32_t RecordingDatabase::DatabaseKind() const {
    return reportedKind ? *reportedKind : mDatabase->DatabaseKind();
}
std::shared_ptr<IQVConnection> RecordingDatabase::Connection() { return mDatabase->Connection(); }
QString RecordingDatabase::WildcardText(int32_t which) const {
    return mDatabase->WildcardText(which);
}
QString RecordingDatabase::SqlLiteral(const QVariant& value, bool pattern) const {
    return mDatabase->SqlLiteral(value, pattern);
}
QString RecordingDatabase::TableAlias(const QString& alias) const {
    return mDatabase->TableAlias(alias);
}
QString RecordingDatabase::IsNullTest(const QString& column) const {
    return mDatabase->IsNullTest(column);
}
QString RecordingDatabase::ParameterMarker(const QString& name) const {
    return mDatabase->ParameterMarker(name);
}
QVariant RecordingDatabase::DatabaseValue(const QVariant& value) const {
    return mDatabase->DatabaseValue(value);
}
QString RecordingDatabase::LowerCaseFunction() const { return mDatabase->LowerCaseFunction(); }
QString RecordingDatabase::AuditTablePrefix() const {
    // value_or takes the real prefix as its argument, so the real object is still called when the
    // override is set; only the returned text changes.
    return reportedAuditPrefix.value_or(mDatabase->AuditTablePrefix());
}

void RecordingDatabase::Execute(const QString& statement, const Params& params) {
    Note(statement, params);
    mDatabase->Execute(statement, params);
}

// Making a command is not recorded; ExecuteCommand notes its text and parameters as they are when
// it runs.
std::shared_ptr<IQVCommand> RecordingDatabase::NewCommand() { return mDatabase->NewCommand(); }

void RecordingDatabase::ExecuteCommand(IQVCommand& command) {
    Note(command.CommandText(), command.Parameters());
    mDatabase->ExecuteCommand(command);
}

std::shared_ptr<IQVRecordset> RecordingDatabase::OpenRecordset(const QString& statement,
                                                               int32_t cursorType, int32_t lockType,
                                                               int32_t options) {
    // Calls without parameters are noted with an empty Params, which keeps the two lists the same
    // length.
    Note(statement, {});
    return mDatabase->OpenRecordset(statement, cursorType, lockType, options);
}

std::shared_ptr<IQVRecordset> RecordingDatabase::OpenParameterRecordset(const QString& statement,
                                                                        const Params& params) {
    Note(statement, params);
    return mDatabase->OpenParameterRecordset(statement, params);
}

QVariant RecordingDatabase::QueryValue(const QString& statement) {
    Note(statement, {});
    return mDatabase->QueryValue(statement);
}

QVariant RecordingDatabase::ParameterQueryValue(const QString& statement, const Params& params) {
    Note(statement, params);
    return mDatabase->ParameterQueryValue(statement, params);
}

}  // namespace qvsearch::test
