/*
 * Buffers row values and sends them through Database::RunPositional as multi-row INSERTs of ?
 * marks. Full batches reuse one prebuilt text, and Flush writes the remainder with a text sized to
 * it.
 */
#include "host/demo/BulkInserter.h"

#include "host/db/Database.h"

namespace qvsearch::host {

namespace {

// For columns (a, b) and 2 rows this gives: INSERT INTO t(a, b) VALUES (?,?),(?,?).
QString InsertText(const QString& table, const QStringList& columns, int32_t rows) {
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        marks << QStringLiteral("?");
    }
    const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList values;
    for (int32_t i = 0; i < rows; ++i) {
        values << row;
    }
    return QStringLiteral("INSERT INTO %1(%2) VALUES %3")
        .arg(table, columns.join(QStringLiteral(", ")), values.join(QLatin1Char(',')));
}

}  // namespace

BulkInserter::BulkInserter(Database& database, QString table, QStringList columns,
                           int32_t rowsPerStatement)
    : mDatabase(database),
      mTable(std::move(table)),
      mColumns(std::move(columns)),
      mRowsPerStatement(rowsPerStatement),
      mFullText(InsertText(mTable, mColumns, mRowsPerStatement)) {
    mPending.reserve(mColumns.size() * mRowsPerStatement);
}

BulkInserter::~BulkInserter() = default;

void BulkInserter::Add(std::initializer_list<QVariant> row) {
    Q_ASSERT(static_cast<qsizetype>(row.size()) == mColumns.size());
    for (const QVariant& value : row) {
        mPending.append(value);
    }
    // Whole rows are appended, so the count reaches columns × rowsPerStatement exactly at a full
    // batch: 3 columns and 100 rows write at 300 values.
    if (mPending.size() == mColumns.size() * mRowsPerStatement) {
        Write(mRowsPerStatement);
    }
}

void BulkInserter::Flush() {
    // Pending holds whole rows, so the division is exact; with nothing pending no statement runs.
    const auto rows = static_cast<int32_t>(mPending.size() / mColumns.size());
    if (rows > 0) {
        Write(rows);
    }
}

void BulkInserter::Write(int32_t rows) {
    mDatabase.RunPositional(
        rows == mRowsPerStatement ? mFullText : InsertText(mTable, mColumns, rows), mPending,
        QStringLiteral("BulkInserter::Write"));
    mRowsWritten += rows;
    // Reached only after the statement succeeds; when it throws, the values stay pending.
    mPending.clear();
}

}  // namespace qvsearch::host
