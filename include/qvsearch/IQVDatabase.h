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

/// @file
/// The host database object the component builds and runs its SQL through: one connection, the
/// SQL text functions of the host's dialect, statements, commands with parameters and recordsets.

/// ADO-style parameter types used by the component (IQVCommand::AddParameter).
enum ParameterTypeEnum : int32_t {
    kParamInteger = 3,     ///< 32-bit integer (keys, Booleans of kinds 1 and 2 as 0/1)
    kParamDate = 7,        ///< date-time, a QDateTime with Qt::UTC holding the UTC instant
    kParamBoolean = 11,    ///< Boolean, for other database kinds
    kParamWideText = 130,  ///< text; size is its length in characters
};

/// The connection of a host database object. Transactions nest only as the backend allows: the
/// component opens at most one at a time.
class QVSEARCH_EXPORT IQVConnection : public virtual IQVUnknown {
public:
    /// Starts a transaction; raises Error when one is open already or the backend refuses.
    virtual void BeginTrans() = 0;
    /// Commits the open transaction; raises Error when it cannot.
    virtual void CommitTrans() = 0;
    /// Rolls the open transaction back; the component calls it only on an error path.
    virtual void RollbackTrans() = 0;
    /// Whether a transaction is open on this connection (opened by the component or the host):
    /// the component then joins it instead of beginning its own.
    virtual bool InTransaction() const = 0;
    /// Runs write, which replaces the rows of session sessionKey in ELN_hit_lists (reading them
    /// first when the join needs them), as one change: when write throws, the session's rows are
    /// as they were. The default runs it in one transaction of this connection (joining one
    /// already open). A connection may instead let write compute the new rows apart from the
    /// database's write lock and hold the lock only to put them in place, as long as the rows
    /// write read are still the session's rows when they are replaced.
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

    /// As WriteHitList, for a write that deletes the session's rows and inserts new ones without
    /// reading the rows it deletes (a search that replaces the previous hits): a connection that
    /// computes the rows apart from the write lock need not check that they are unchanged, since
    /// the new rows do not depend on them. The default is WriteHitList, which is always correct.
    virtual void ReplaceHitList(int32_t sessionKey, const std::function<void()>& write) {
        WriteHitList(sessionKey, write);
    }

    /// Told by a hit-list write, inside write, right after the statement it ran last on this
    /// connection inserted every row that the session's hit list holds once write ends, all of one
    /// level: sections, each found by this search through the access view, when sections is
    /// true; collections otherwise. A host may take the list's size from the rows that statement
    /// affected instead of counting the list again. The default does nothing.
    virtual void HitListInserted(int32_t sessionKey, bool sections) {
        static_cast<void>(sessionKey);
        static_cast<void>(sections);
    }
};

/// A command to fill and run: text plus input parameters in the order of their places. Made by
/// IQVDatabase::NewCommand; the search's cells add their parameters while the engine collects
/// their clauses, and the engine runs it with ExecuteCommand.
class QVSEARCH_EXPORT IQVCommand : public virtual IQVUnknown {
public:
    /// The connection the command runs on (the database object's own).
    virtual void SetActiveConnection(std::shared_ptr<IQVConnection> connection) = 0;
    /// 1: the text is one SQL statement (the only type the component sets).
    virtual void SetCommandType(int32_t type) = 0;  // 1: text
    /// The statement, in the canonical dialect, with the markers of its parameters in it.
    virtual void SetCommandText(const QString& text) = 0;
    /// The statement set last ("" before).
    virtual QString CommandText() const = 0;
    /// Adds an input parameter; the name is the one its ParameterMarker stands for.
    /// type: a ParameterTypeEnum; size: characters for text, else 0.
    virtual void AddParameter(const QString& name, int32_t type, int32_t size,
                              const QVariant& value) = 0;
    /// The number of parameters added so far.
    virtual int32_t ParameterCount() const = 0;
    /// The parameters added so far, in order, with their names as given.
    virtual Params Parameters() const = 0;
};

/// A row cursor over the result of a query. Field values are QVariant; NULL is a null QVariant.
/// A recordset opened for update (lock type 3) on "SELECT * FROM table WHERE ..." accepts
/// SetField and Update on its current row.
class QVSEARCH_EXPORT IQVRecordset : public virtual IQVUnknown {
public:
    /// True after the last row (at once for an empty result).
    virtual bool AtEnd() const = 0;  // EOF of the recordset
    /// Steps to the next row; AtEnd() tells whether there is one.
    virtual void MoveNext() = 0;
    /// The columns of the result, as the statement names them.
    virtual QStringList FieldNames() const = 0;
    /// The current row's value of the column name, typed as the database gives it: the component
    /// converts integers, text and date-times (UTC, as in SqlLiteral) itself.
    /// Raises kObjectError for a name that is not a column of the result.
    virtual QVariant Field(const QString& name) const = 0;
    /// Changes a column of the current row of an updatable recordset; written by Update.
    virtual void SetField(const QString& name, const QVariant& value) = 0;
    /// Writes the fields set since the last Update to the current row.
    virtual void Update() = 0;
    /// Runs the query again and stands on its first row.
    virtual void Requery() = 0;
    /// Releases the result; the component closes every recordset it opens.
    virtual void Close() = 0;
};

/// The host database object: one per connection. SQL text given to it is the canonical dialect
/// (docs/dialect.md); it translates for the backend before it prepares a statement
/// (qvsearch/SqlDialect.h does that for SQLite and PostgreSQL).
///
/// The connection belongs to the thread that uses it: a framework and everything the component
/// made with it stay on one thread (docs/embedding.md, "Threads").
class QVSEARCH_EXPORT IQVDatabase : public virtual IQVUnknown {
public:
    /// Which SQL shape the engine writes (DatabaseKindEnum); fixed for the connection.
    virtual int32_t DatabaseKind() const = 0;
    /// The object's one connection, for transactions and commands; never null.
    virtual std::shared_ptr<IQVConnection> Connection() = 0;

    // SQL text functions.
    /// The LIKE wildcard text: 0 for any run of characters ("%"), 1 for one character ("_").
    /// Raises Error for another number.
    virtual QString WildcardText(int32_t which) const = 0;
    /// A literal for value: text with quotes doubled, a number, or a date-time (UTC text form).
    ///
    /// The component puts criteria values that a user typed (names, owners' names, state and
    /// type names, stored configuration text) into its SQL text through this function, not as
    /// bound parameters: the literal must be a single SQL literal whatever the text holds, and
    /// keeping SQL injection out is the host's duty here (SqlDialect leaves literals as they are).
    /// pattern: true when value is a LIKE pattern the component built around the user's text with
    /// WildcardText. Whatever the flag, every % and _ of value stays as it is, so that in a LIKE
    /// the user's own % and _ act as wildcards, as stored searches rely on; the owner's-name
    /// condition passes false for its LIKE pattern, so false does not mean "not a pattern". The
    /// reference host ignores the flag (docs/embedding.md).
    virtual QString SqlLiteral(const QVariant& value, bool pattern) const = 0;
    /// The text that gives a table in FROM the alias alias ("t1", or "AS t1").
    virtual QString TableAlias(const QString& alias) const = 0;
    /// A condition that is true when column is NULL ("column IS NULL").
    virtual QString IsNullTest(const QString& column) const = 0;
    /// The placeholder text of the named parameter name (":sKey" given with its colon); the
    /// component puts it in the statement and binds the value under the same name.
    virtual QString ParameterMarker(const QString& name) const = 0;
    /// The value as the database stores it (Booleans become integers 0/1).
    virtual QVariant DatabaseValue(const QVariant& value) const = 0;
    /// The name of a function that folds text to lower case beyond ASCII (SQLite's built-in
    /// lower does not: register one); the component lowers both sides of every name comparison.
    virtual QString LowerCaseFunction() const = 0;
    /// Put before the default name of every audit table the component reads (QVA_versions,
    /// QVA_collection_queries, QVA_state_queries, QVA_collection_type_queries): empty for the
    /// default names, or a schema ("audit.") or a prefix of the host's own.
    virtual QString AuditTablePrefix() const = 0;

    /// Runs one statement; params binds the statement's named parameters (any number; a
    /// parameter the statement does not hold is ignored).
    virtual void Execute(const QString& statement, const Params& params = {}) = 0;
    /// A new, empty command on this database.
    virtual std::shared_ptr<IQVCommand> NewCommand() = 0;
    /// Runs a filled command (one statement, its parameters bound by name).
    virtual void ExecuteCommand(IQVCommand& command) = 0;
    /// Opens a query's result. lockType 3 asks for an updatable recordset (see IQVRecordset);
    /// cursorType and options are the ADO values the component passes and may be ignored.
    virtual std::shared_ptr<IQVRecordset> OpenRecordset(const QString& statement,
                                                        int32_t cursorType = 0,
                                                        int32_t lockType = 1,
                                                        int32_t options = 1) = 0;
    /// Opens a query's result with its named parameters bound; read-only.
    virtual std::shared_ptr<IQVRecordset> OpenParameterRecordset(const QString& statement,
                                                                 const Params& params) = 0;
    /// First value of the first row; a null QVariant when there is no row.
    virtual QVariant QueryValue(const QString& statement) = 0;
    /// QueryValue with the statement's named parameters bound.
    virtual QVariant ParameterQueryValue(const QString& statement, const Params& params) = 0;
};

}  // namespace qvsearch
