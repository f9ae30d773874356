#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <memory>

namespace qvsearch::host {

// Inserts many rows into one table through prepared multi-row INSERT statements: rows are
// buffered and written rowsPerStatement at a time, which keeps round trips to a server and
// statement executions on SQLite few. Values are always bound, never spliced into the text.
// The caller owns the transaction; Flush() must be called before it commits.
class BulkInserter {
public:
    BulkInserter(QSqlDatabase database, QString table, QStringList columns,
                 int32_t rowsPerStatement = 100);
    ~BulkInserter();
    BulkInserter(const BulkInserter&) = delete;
    BulkInserter& operator=(const BulkInserter&) = delete;

    // One row, values in the order of the columns; raises Error on a database failure.
    void Add(std::initializer_list<QVariant> row);
    void Flush();

    int64_t RowsWritten() const { return mRowsWritten; }

private:
    void Write(int32_t rows);

    QSqlDatabase mDatabase;
    const QString mTable;
    const QStringList mColumns;
    const int32_t mRowsPerStatement;
    QVariantList mPending;
    std::unique_ptr<QSqlQuery> mFull;  // the statement for a full batch, prepared once
    int64_t mRowsWritten = 0;
};

}  // namespace qvsearch::host
