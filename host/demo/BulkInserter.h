#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>

namespace qvsearch::host {

class Database;

// Inserts many rows into one table through multi-row INSERT statements of the database object
// (kept prepared there): rows are buffered and written rowsPerStatement at a time, which keeps
// round trips to a server and statement executions on SQLite few. Values are always bound, never
// spliced into the text. The caller owns the transaction; Flush() must be called before it
// commits.
class BulkInserter {
public:
    // database is borrowed and must outlive the inserter.
    BulkInserter(Database& database, QString table, QStringList columns,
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

    Database& mDatabase;
    const QString mTable;
    const QStringList mColumns;
    const int32_t mRowsPerStatement;
    QVariantList mPending;
    const QString mFullText;  // the statement of a full batch
    int64_t mRowsWritten = 0;
};

}  // namespace qvsearch::host
