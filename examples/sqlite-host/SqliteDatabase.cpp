/*
 * Implements the host database over one SQLite connection. Every query path (Execute,
 * ExecuteCommand, OpenRecordset, OpenParameterRecordset, QueryValue and ParameterQueryValue) ends
 * in Run. Run translates canonical SQL through the dialect, prepares it, binds parameters by name
 * and reads every row into an in-memory recordset before returning. Commands only collect text and
 * parameters until ExecuteCommand hands them to Run. Open, the only way to build the object,
 * registers the notebook functions with a pointer to its current-action field and creates the
 * connection's temporary hit list. Dates go in and out as UTC text in one format.
 */
#include "SqliteDatabase.h"

#include <qvsearch/Error.h>
#include <qvsearch/SqliteFunctions.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QStringList>
#include <vector>

using qvsearch::Error;

namespace {

// Bind, SqlLiteral and ColumnValue all use this one format, so changing it changes how dates are
// written and read, and rows already stored in the old form would stop parsing.
const char* const kDateFormat = "yyyy-MM-dd HH:mm:ss";

// sqlite3_errmsg reports the connection's latest failure, so build the Error before making any
// further call on the connection.
Error SqliteError(sqlite3* connection, const QString& what) {
    return Error(Error::kObjectError, QStringLiteral("SqliteDatabase"),
                 what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(connection)));
}

// A command is only text and parameters until the database runs it.
class SqliteCommand : public qvsearch::IQVCommand {
public:
    QString TypeName() const override { return QStringLiteral("Command"); }
    void SetActiveConnection(std::shared_ptr<qvsearch::IQVConnection>) override {}
    void SetCommandType(int32_t) override {}
    void SetCommandText(const QString& text) override { mText = text; }
    QString CommandText() const override { return mText; }
    // The type and size arguments are dropped. Bind later picks the SQLite type from the QVariant
    // alone.
    void AddParameter(const QString& name, int32_t, int32_t, const QVariant& value) override {
        mParams.emplace_back(name, value);
    }
    int32_t ParameterCount() const override { return static_cast<int32_t>(mParams.size()); }
    qvsearch::Params Parameters() const override { return mParams; }

private:
    QString mText;
    qvsearch::Params mParams;
};

// Every row of a result, read at once; the component walks it forward only.
class SqliteRecordset : public qvsearch::IQVRecordset {
public:
    QStringList names;
    std::vector<std::vector<QVariant>> rows;

    QString TypeName() const override { return QStringLiteral("Recordset"); }
    // An empty result is at its end from the start, and MoveNext past the last row keeps it there.
    bool AtEnd() const override { return mRow >= rows.size(); }
    void MoveNext() override { ++mRow; }
    QStringList FieldNames() const override { return names; }
    QVariant Field(const QString& name) const override {
        // Column names are compared without case, as the schema's unquoted names are.
        for (qsizetype column = 0; column < names.size() && !AtEnd(); ++column) {
            if (names[column].compare(name, Qt::CaseInsensitive) == 0) {
                // Run fills each row with exactly one value per name, so the column index is
                // always valid within the row.
                return rows[mRow][static_cast<size_t>(column)];
            }
        }
        // Reached for an unknown name and also when the recordset is at its end, because the loop
        // condition stops before any column is compared.
        throw Error(Error::kObjectError, QStringLiteral("Recordset.Field"),
                    QStringLiteral("no column ") + name);
    }
    // This host never lets the component write through a recordset: it only searches.
    void SetField(const QString&, const QVariant&) override { throw NotSupported(); }
    void Update() override { throw NotSupported(); }
    void Requery() override { throw NotSupported(); }
    void Close() override {}

private:
    static Error NotSupported() {
        return Error(Error::kObjectError, QStringLiteral("Recordset"),
                     QStringLiteral("this example host opens read-only recordsets"));
    }
    size_t mRow = 0;
};

// Dates travel as UTC text in the stored form; the component reads them back as UTC QDateTime.
QVariant ColumnValue(sqlite3_stmt* statement, int column) {
    // The storage class of this row's value picks the type, not the declared column type. Integers
    // come back as qlonglong.
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement, column));
        default:
            break;
    }
    // Text and blobs both become text. The byte count is passed so the length does not depend on a
    // terminating NUL.
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                          sqlite3_column_bytes(statement, column));
    const char* declared = sqlite3_column_decltype(statement, column);
    // Only columns whose declared type begins with TIMESTAMP are parsed. Text that does not match
    // kDateFormat parses to an invalid date and time.
    if (declared != nullptr && QString::fromLatin1(declared).startsWith("TIMESTAMP")) {
        const QDateTime read = QDateTime::fromString(text, QString::fromLatin1(kDateFormat));
        // fromString yields a local time. Rebuilding it with Qt::UTC reads the same fields as UTC
        // without shifting the clock.
        return QDateTime(read.date(), read.time(), Qt::UTC);
    }
    return text;
}

int Bind(sqlite3_stmt* statement, int index, const QVariant& value) {
    // Both an invalid QVariant and a null one bind SQL NULL.
    if (!value.isValid() || value.isNull()) return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            // Bool binds as 1 or 0, and Int and UInt widen to 64 bits without loss.
            return sqlite3_bind_int64(statement, index, value.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(statement, index, value.toDouble());
        // The value is converted to UTC before formatting, so the stored text matches what
        // ColumnValue reads back as UTC.
        case QMetaType::QDateTime: {
            const QByteArray text =
                value.toDateTime().toUTC().toString(QString::fromLatin1(kDateFormat)).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, which is required because the
            // QByteArray is destroyed when this block ends.
            return sqlite3_bind_text(statement, index, text.constData(), -1, SQLITE_TRANSIENT);
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            return sqlite3_bind_text(statement, index, text.constData(), -1, SQLITE_TRANSIENT);
        }
    }
}

}  // namespace

std::shared_ptr<SqliteDatabase> SqliteDatabase::Open(const QString& path) {
    sqlite3* connection = nullptr;
    // sqlite3_open can hand back a handle even when it fails. The message is read from that
    // handle, and the handle is closed, before throwing.
    if (sqlite3_open(path.toUtf8().constData(), &connection) != SQLITE_OK) {
        const Error error = SqliteError(connection, QStringLiteral("cannot open ") + path);
        sqlite3_close(connection);
        throw error;
    }
    // The object is built before registration so that the pointer to mCurrentAction given to the
    // functions is the object's own and stays valid while it lives.
    std::shared_ptr<SqliteDatabase> database(new SqliteDatabase(connection));
    // Every connection needs the notebook's functions (Unicode lower(), qv_current_action())
    // and its own scratch hit list, which the component empties before it uses it.
    qvsearch::SqliteFunctions::Register(connection, &database->mCurrentAction);
    // A TEMP table exists only on this connection, so each connection gets its own hit list.
    database->RunScript(
        "CREATE TEMP TABLE eln_hit_lists_2 (session_key INTEGER NOT NULL,"
        " collection_key INTEGER NOT NULL, section_key INTEGER)");
    return database;
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(mConnection); }

void SqliteDatabase::RunScript(const QString& script) {
    char* message = nullptr;
    if (sqlite3_exec(mConnection, script.toUtf8().constData(), nullptr, nullptr, &message) !=
        SQLITE_OK) {
        // SQLite allocates the message, so it is copied into a QString before sqlite3_free
        // releases it.
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        throw Error(Error::kObjectError, QStringLiteral("SqliteDatabase.RunScript"), text);
    }
}

QString SqliteDatabase::WildcardText(int32_t which) const {
    // 0 selects the multi-character wildcard, and any other value selects the single-character
    // one.
    return which == 0 ? QStringLiteral("%") : QStringLiteral("_");
}

// User text reaches the SQL text here: the one place that must make any text one literal.
QString SqliteDatabase::SqlLiteral(const QVariant& value, bool /*pattern*/) const {
    if (!value.isValid() || value.isNull()) return QStringLiteral("NULL");
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return value.toString();
        case QMetaType::QDateTime:
            return QLatin1Char('\'') +
                   value.toDateTime().toUTC().toString(QString::fromLatin1(kDateFormat)) +
                   QLatin1Char('\'');
        default: {
            QString text = value.toString();
            // Doubling each single quote is SQL's escape inside a literal. For example, it's
            // becomes 'it''s', one literal with no way out of the quotes.
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            return QLatin1Char('\'') + text + QLatin1Char('\'');
        }
    }
}

QVariant SqliteDatabase::DatabaseValue(const QVariant& value) const {
    // SQLite has no boolean type, so true and false are stored as 1 and 0.
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    return value;
}

std::shared_ptr<qvsearch::IQVRecordset> SqliteDatabase::Run(const QString& canonical,
                                                            const qvsearch::Params& params) {
    // The dialect translates the text first. Error messages still quote the canonical form, which
    // is what the component sent.
    const QByteArray text = mDialect.Translate(canonical).toUtf8();
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in the text is compiled. Multi-statement text belongs in RunScript.
    if (sqlite3_prepare_v2(mConnection, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        throw SqliteError(mConnection, QStringLiteral("cannot prepare ") + canonical);
    }
    // A parameter the statement does not hold is ignored, as the interface allows.
    for (const auto& [name, value] : params) {
        // An index of 0 means the statement has no parameter of that name. Names must carry their
        // marker, such as ":key", because ParameterMarker returns the name unchanged.
        const int index = sqlite3_bind_parameter_index(statement, name.toUtf8().constData());
        if (index > 0) Bind(statement, index, value);
    }
    auto result = std::make_shared<SqliteRecordset>();
    const int columns = sqlite3_column_count(statement);
    for (int column = 0; column < columns; ++column) {
        result->names << QString::fromUtf8(sqlite3_column_name(statement, column));
    }
    // Every row is read here. Any final status other than SQLITE_DONE means a step failed partway.
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        for (int column = 0; column < columns; ++column) {
            row.push_back(ColumnValue(statement, column));
        }
        result->rows.push_back(std::move(row));
    }
    // The statement is finalized before the possible throw, so it is released on both the success
    // and the error path.
    sqlite3_finalize(statement);
    if (status != SQLITE_DONE)
        throw SqliteError(mConnection, QStringLiteral("cannot run ") + canonical);
    return result;
}

void SqliteDatabase::Execute(const QString& statement, const qvsearch::Params& params) {
    // Execute reuses Run and throws away any rows it returns.
    Run(statement, params);
}

std::shared_ptr<qvsearch::IQVCommand> SqliteDatabase::NewCommand() {
    return std::make_shared<SqliteCommand>();
}

void SqliteDatabase::ExecuteCommand(qvsearch::IQVCommand& command) {
    Run(command.CommandText(), command.Parameters());
}

std::shared_ptr<qvsearch::IQVRecordset> SqliteDatabase::OpenRecordset(const QString& statement,
                                                                      int32_t, int32_t, int32_t) {
    // The cursor, lock and option arguments are ignored. Every recordset is fully read and walked
    // forward only.
    return Run(statement, {});
}

std::shared_ptr<qvsearch::IQVRecordset> SqliteDatabase::OpenParameterRecordset(
    const QString& statement, const qvsearch::Params& params) {
    return Run(statement, params);
}

QVariant SqliteDatabase::QueryValue(const QString& statement) {
    return ParameterQueryValue(statement, {});
}

QVariant SqliteDatabase::ParameterQueryValue(const QString& statement,
                                             const qvsearch::Params& params) {
    const std::shared_ptr<qvsearch::IQVRecordset> rows = Run(statement, params);
    // An empty result gives a null QVariant. Otherwise the first column of the first row is
    // returned and any further rows are ignored.
    if (rows->AtEnd()) return QVariant();
    return rows->Field(rows->FieldNames().first());
}

// IMMEDIATE takes the write lock when the transaction begins, so a competing writer fails at
// BeginTrans rather than partway through.
void SqliteDatabase::BeginTrans() { RunScript(QStringLiteral("BEGIN IMMEDIATE")); }
void SqliteDatabase::CommitTrans() { RunScript(QStringLiteral("COMMIT")); }
void SqliteDatabase::RollbackTrans() { RunScript(QStringLiteral("ROLLBACK")); }
// SQLite turns autocommit off exactly while an explicit transaction is open.
bool SqliteDatabase::InTransaction() const { return sqlite3_get_autocommit(mConnection) == 0; }
