#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/db/SqlResult.h"
#include "qvsearch/IQVDatabase.h"

namespace qvsearch::host {

class Database;

// A row cursor over the rows of one query, read out when it is opened (and again by Requery).
// Column names are matched ignoring case; NULL is a null QVariant; date-time columns are
// QDateTime in UTC.
//
// Opened for update (lock type 2 or more) on "SELECT * FROM table WHERE ...", SetField changes
// the current row and Update writes the changed columns back to that row of the table, found by
// the table's primary key as it was read. Moving to the next row writes pending changes first.
// Holds its database object (and so the connection) until it is destroyed.
class SqlRecordset : public IQVRecordset {
public:
    static constexpr int32_t kReadOnly = 1;

    static std::shared_ptr<SqlRecordset> Open(std::shared_ptr<Database> database,
                                              const QString& statement, const Params& params,
                                              int32_t lockType, const QString& source);

    QString TypeName() const override;
    bool AtEnd() const override;
    void MoveNext() override;
    QStringList FieldNames() const override;
    QVariant Field(const QString& name) const override;
    void SetField(const QString& name, const QVariant& value) override;
    void Update() override;
    void Requery() override;
    void Close() override;

    // The table an updatable recordset writes to; empty for a read-only one.
    const QString& UpdateTable() const { return mTable; }

private:
    SqlRecordset() = default;
    int Column(const QString& name, const QString& source) const;
    void RequireRow(const QString& source) const;

    std::shared_ptr<Database> mDatabase;
    QString mStatement;
    Params mParams;
    QString mTable;  // set when updatable
    bool mClosed = false;

    SqlResult mResult;
    std::size_t mPosition = 0;
    // The current row as it was read, and the columns changed since.
    std::optional<SqlResult::Row> mOriginal;
    std::vector<int> mChanged;
};

}  // namespace qvsearch::host
