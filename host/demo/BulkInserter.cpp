#include "host/demo/BulkInserter.h"

#include <QSqlError>

#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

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

Error SqlFailure(const QString& table, const QSqlError& error) {
    return Error(Error::kObjectError, QStringLiteral("BulkInserter::Write"),
                 QStringLiteral("cannot write the rows of %1 (%2): %3")
                     .arg(table, error.nativeErrorCode(), error.text()));
}

}  // namespace

BulkInserter::BulkInserter(QSqlDatabase database, QString table, QStringList columns,
                           int32_t rowsPerStatement)
    : mDatabase(std::move(database)),
      mTable(std::move(table)),
      mColumns(std::move(columns)),
      mRowsPerStatement(rowsPerStatement) {
    mPending.reserve(mColumns.size() * mRowsPerStatement);
}

BulkInserter::~BulkInserter() = default;

void BulkInserter::Add(std::initializer_list<QVariant> row) {
    Q_ASSERT(static_cast<qsizetype>(row.size()) == mColumns.size());
    for (const QVariant& value : row) {
        mPending.append(value);
    }
    if (mPending.size() == mColumns.size() * mRowsPerStatement) {
        Write(mRowsPerStatement);
    }
}

void BulkInserter::Flush() {
    const auto rows = static_cast<int32_t>(mPending.size() / mColumns.size());
    if (rows > 0) {
        Write(rows);
    }
}

void BulkInserter::Write(int32_t rows) {
    std::unique_ptr<QSqlQuery> partial;
    QSqlQuery* query = nullptr;
    if (rows == mRowsPerStatement) {
        if (!mFull) {
            mFull = std::make_unique<QSqlQuery>(mDatabase);
            if (!mFull->prepare(InsertText(mTable, mColumns, rows))) {
                const QSqlError error = mFull->lastError();
                mFull.reset();
                throw SqlFailure(mTable, error);
            }
        }
        query = mFull.get();
    } else {
        partial = std::make_unique<QSqlQuery>(mDatabase);
        if (!partial->prepare(InsertText(mTable, mColumns, rows))) {
            throw SqlFailure(mTable, partial->lastError());
        }
        query = partial.get();
    }
    for (qsizetype i = 0; i < mPending.size(); ++i) {
        query->bindValue(static_cast<int>(i), mPending.at(i));
    }
    if (!query->exec()) {
        throw SqlFailure(mTable, query->lastError());
    }
    mRowsWritten += rows;
    mPending.clear();
}

}  // namespace qvsearch::host
