#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"
#include "qvsearch/Types.h"

namespace qvsearch {

// ADO-style parameter types used by the component.
enum ParameterTypeEnum : int32_t {
    kParamInteger = 3,
    kParamDate = 7,
    kParamBoolean = 11,
    kParamWideText = 130,
};

// The connection of a host database object. Transactions nest only as the backend allows: the
// component opens at most one at a time.
class QVSEARCH_EXPORT IQVConnection : public virtual IQVUnknown {
public:
    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void RollbackTrans() = 0;
    virtual bool InTransaction() const = 0;
    // Runs write, which replaces the rows of session sessionKey in ELN_hit_lists (reading them
    // first when the join needs them), as one change: when write throws, the session's rows are
    // as they were. The default runs it in one transaction of this connection (joining one
    // already open). A connection may instead let write compute the new rows apart from the
    // database's write lock and hold the lock only to put them in place, as long as the rows
    // write read are still the session's rows when they are replaced.
    virtual void WriteHitList(int32_t sessionKey, const std::function<void()>& write) {
        static_cast<void>(sessionKey);
        if (InTransaction()) {
            write();
            return;
        }
        BeginTrans();
        try {
            write();
        } catch (...) {
            try {
                RollbackTrans();
            } catch (...) {
                // The error of write is the one to report.
            }
            throw;
        }
        CommitTrans();
    }
};

// A command to fill and run: text plus input parameters in the order of their places.
class QVSEARCH_EXPORT IQVCommand : public virtual IQVUnknown {
public:
    virtual void SetActiveConnection(std::shared_ptr<IQVConnection> connection) = 0;
    virtual void SetCommandType(int32_t type) = 0;  // 1: text
    virtual void SetCommandText(const QString& text) = 0;
    virtual QString CommandText() const = 0;
    // Adds an input parameter; the name is the one its ParameterMarker stands for.
    virtual void AddParameter(const QString& name, int32_t type, int32_t size,
                              const QVariant& value) = 0;
    virtual int32_t ParameterCount() const = 0;
    virtual Params Parameters() const = 0;
};

// A row cursor over the result of a query. Field values are QVariant; NULL is a null QVariant.
// A recordset opened for update (lock type 3) on "SELECT * FROM table WHERE ..." accepts
// SetField and Update on its current row.
class QVSEARCH_EXPORT IQVRecordset : public virtual IQVUnknown {
public:
    virtual bool AtEnd() const = 0;  // EOF of the recordset
    virtual void MoveNext() = 0;
    virtual QStringList FieldNames() const = 0;
    // Raises kObjectError for a name that is not a column of the result.
    virtual QVariant Field(const QString& name) const = 0;
    virtual void SetField(const QString& name, const QVariant& value) = 0;
    virtual void Update() = 0;
    virtual void Requery() = 0;
    virtual void Close() = 0;
};

// The host database object: one per connection. SQL text given to it is the canonical dialect
// (docs/dialect.md); it translates for the backend before it prepares a statement
// (qvsearch/SqlDialect.h does that for SQLite and PostgreSQL).
class QVSEARCH_EXPORT IQVDatabase : public virtual IQVUnknown {
public:
    virtual int32_t DatabaseKind() const = 0;
    virtual std::shared_ptr<IQVConnection> Connection() = 0;

    // SQL text functions.
    virtual QString WildcardText(int32_t which) const = 0;
    // A literal for value: text with quotes doubled, a number, or a date-time (UTC text form).
    // The component puts criteria values that a user typed (names, owners' names, state and
    // type names) into its SQL text through this function, not as bound parameters: the
    // literal must be a single SQL literal whatever the text holds, and that safety against
    // injection is the host's duty (SqlDialect leaves literals as they are).
    // pattern: true when value is a LIKE pattern the component built around the user's text
    // with WildcardText. Whatever the flag, every % and _ of value stays as it is, so that in a
    // LIKE the user's own % and _ act as wildcards, as saved searches rely on; the owner's-name
    // condition passes false for its LIKE pattern, so false does not mean "not a pattern". The
    // reference host ignores the flag.
    virtual QString SqlLiteral(const QVariant& value, bool pattern) const = 0;
    virtual QString TableAlias(const QString& alias) const = 0;
    virtual QString IsNullTest(const QString& column) const = 0;
    virtual QString ParameterMarker(const QString& name) const = 0;
    // The value as the database stores it (Booleans become integers 0/1).
    virtual QVariant DatabaseValue(const QVariant& value) const = 0;
    virtual QString LowerCaseFunction() const = 0;
    // Put before the default name of every audit table the component reads (QVA_versions,
    // QVA_collection_queries, QVA_state_queries, QVA_collection_type_queries): empty for the
    // default names, or a schema ("audit.") or a prefix of the host's own.
    virtual QString AuditTablePrefix() const = 0;

    // Runs one statement; params binds the statement's named parameters (any number; a
    // parameter the statement does not hold is ignored).
    virtual void Execute(const QString& statement, const Params& params = {}) = 0;
    virtual std::shared_ptr<IQVCommand> NewCommand() = 0;
    virtual void ExecuteCommand(IQVCommand& command) = 0;
    virtual std::shared_ptr<IQVRecordset> OpenRecordset(const QString& statement,
                                                        int32_t cursorType = 0,
                                                        int32_t lockType = 1,
                                                        int32_t options = 1) = 0;
    virtual std::shared_ptr<IQVRecordset> OpenParameterRecordset(const QString& statement,
                                                                 const Params& params) = 0;
    // First value of the first row; a null QVariant when there is no row.
    virtual QVariant QueryValue(const QString& statement) = 0;
    virtual QVariant ParameterQueryValue(const QString& statement, const Params& params) = 0;
};

}  // namespace qvsearch
