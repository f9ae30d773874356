/*
 * Open runs the statement once through the Database and keeps the whole SqlResult in memory. Every
 * later read, edit and move works on that copy at mPosition. SetField edits the current row in
 * place after saving it once in mOriginal, and Update turns the changed columns plus the saved key
 * values into one UPDATE. MoveNext writes pending edits before it moves, while Requery and Close
 * discard them unwritten.
 */
#include "host/db/SqlRecordset.h"

#include <QRegularExpression>
#include <algorithm>

#include "host/db/Database.h"
#include "host/db/TableCatalog.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

// Every error this recordset raises carries kObjectError.
Error Failure(const QString& source, const QString& description) {
    return {Error::kObjectError, source, description};
}

// The table of "SELECT * FROM table WHERE ..." (or without WHERE); empty for other statements.
QString UpdatableTable(const QString& statement) {
    // Compiled once. "select * from Notes where id = 3" yields "notes", while "SELECT * FROM t
    // ORDER BY x" and any column list or join yield empty.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(WHERE\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(statement);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

}  // namespace

std::shared_ptr<SqlRecordset> SqlRecordset::Open(std::shared_ptr<Database> database,
                                                 const QString& statement, const Params& params,
                                                 int32_t lockType, const QString& source) {
    std::shared_ptr<SqlRecordset> recordset(new SqlRecordset());
    recordset->mDatabase = std::move(database);
    recordset->mStatement = statement;
    recordset->mParams = params;
    // Below lock type 2 mTable stays empty, so SetField refuses every change.
    if (lockType >= 2) recordset->mTable = UpdatableTable(statement);
    // All rows are read here; mPosition starts at 0, the first row.
    recordset->mResult = recordset->mDatabase->Run(statement, params, source);
    return recordset;
}

QString SqlRecordset::TypeName() const { return QStringLiteral("Recordset"); }

// A closed recordset also counts as at end.
bool SqlRecordset::AtEnd() const { return mClosed || mPosition >= mResult.Rows().size(); }

// If Update throws, the position and the pending changes stay as they were.
void SqlRecordset::MoveNext() {
    RequireRow(QStringLiteral("Recordset.MoveNext"));
    if (!mChanged.empty()) Update();
    // Cleared so the first SetField on the next row saves that row.
    mOriginal.reset();
    ++mPosition;
}

QStringList SqlRecordset::FieldNames() const { return mResult.Names(); }

QVariant SqlRecordset::Field(const QString& name) const {
    const QString source = QStringLiteral("Recordset.Field");
    // The name is checked before the row, so an unknown column is reported even past the end.
    const int column = Column(name, source);
    RequireRow(source);
    return mResult.Rows()[mPosition][static_cast<std::size_t>(column)];
}

void SqlRecordset::SetField(const QString& name, const QVariant& value) {
    const QString source = QStringLiteral("Recordset.SetField");
    if (mTable.isEmpty()) {
        throw Failure(source, QStringLiteral("the recordset cannot be updated: open it with lock "
                                             "type 3 on SELECT * FROM table WHERE ..."));
    }
    const int column = Column(name, source);
    RequireRow(source);
    SqlResult::Row& row = mResult.Rows()[mPosition];
    // Only the first change to a row saves it, so the key values used by Update are the ones read,
    // even after a key column itself was set.
    if (!mOriginal) mOriginal = row;
    // Field returns this converted value from now on, not value as passed.
    row[static_cast<std::size_t>(column)] = mDatabase->DatabaseValue(value);
    // Setting a column twice keeps one entry; the order is that of first change.
    if (std::find(mChanged.begin(), mChanged.end(), column) == mChanged.end()) {
        mChanged.push_back(column);
    }
}

void SqlRecordset::Update() {
    const QString source = QStringLiteral("Recordset.Update");
    if (mChanged.empty()) return;
    RequireRow(source);
    // The primary key is looked up again on each Update.
    const QStringList keys = TableCatalog(*mDatabase).PrimaryKeyColumns(mTable);
    if (keys.isEmpty()) {
        throw Failure(source, QStringLiteral("table %1 has no primary key: its rows cannot be "
                                             "updated through a recordset")
                                  .arg(mTable));
    }
    const SqlResult::Row& row = mResult.Rows()[mPosition];
    QStringList assignments;
    QStringList conditions;
    Params params;
    // Markers follow mChanged's order. With names [id, title, body] and changes to columns 2 then
    // 0, this gives "body = :v0, id = :v1".
    for (std::size_t i = 0; i < mChanged.size(); ++i) {
        const int column = mChanged[i];
        const QString marker = QStringLiteral(":v%1").arg(i);
        assignments << mResult.Names()[column] + QStringLiteral(" = ") + marker;
        params.emplace_back(marker, row[static_cast<std::size_t>(column)]);
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A key column missing from the statement's columns means the row cannot be located.
        const std::optional<int> column = mResult.ColumnIndex(keys[i]);
        if (!column) {
            throw Failure(
                source,
                QStringLiteral("the recordset lacks the key column %1 of %2").arg(keys[i], mTable));
        }
        const QString marker = QStringLiteral(":k%1").arg(i);
        conditions << keys[i] + QStringLiteral(" = ") + marker;
        // mOriginal is set whenever mChanged is non-empty, since SetField sets both and every path
        // clears both together.
        params.emplace_back(marker, (*mOriginal)[static_cast<std::size_t>(*column)]);
    }
    const SqlResult result = mDatabase->Run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                                .arg(mTable, assignments.join(QStringLiteral(", ")),
                                                     conditions.join(QStringLiteral(" AND "))),
                                            params, source);
    // Only 0 counts as a missing row; -1, an unknown count, is taken as success. On a throw the
    // changes remain pending.
    if (result.RowsAffected() == 0) {
        throw Failure(source,
                      QStringLiteral("the row of %1 to update no longer exists").arg(mTable));
    }
    mChanged.clear();
    mOriginal.reset();
}

void SqlRecordset::Requery() {
    const QString source = QStringLiteral("Recordset.Requery");
    // Same statement and parameters; mTable is kept, and a closed recordset is opened again.
    mResult = mDatabase->Run(mStatement, mParams, source);
    mPosition = 0;
    mClosed = false;
    mChanged.clear();
    mOriginal.reset();
}

void SqlRecordset::Close() {
    mClosed = true;
    // Only the rows are released; mDatabase, and so the connection, is kept until destruction.
    mResult = SqlResult();
    mChanged.clear();
    mOriginal.reset();
}

int SqlRecordset::Column(const QString& name, const QString& source) const {
    const std::optional<int> column = mResult.ColumnIndex(name);
    if (!column) {
        throw Failure(source, QStringLiteral("no column \"%1\" in the recordset").arg(name));
    }
    return *column;
}

void SqlRecordset::RequireRow(const QString& source) const {
    // Tested before AtEnd, which is also true when closed, to give the more specific message.
    if (mClosed) throw Failure(source, QStringLiteral("the recordset is closed"));
    if (AtEnd()) throw Failure(source, QStringLiteral("the recordset has no current row"));
}

}  // namespace qvsearch::host
