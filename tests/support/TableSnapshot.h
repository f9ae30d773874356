#pragma once

#include <QString>
#include <QStringList>
#include <map>

namespace qvsearch::host {
class Database;
}

namespace qvsearch::test {

// Every row of every table of a notebook (the schema's tables, not the connection's own
// temporary ones), as text in a stable order, to tell whether anything at all changed.
class TableSnapshot {
public:
    static TableSnapshot Take(host::Database& database);

    bool operator==(const TableSnapshot& other) const { return mTables == other.mTables; }
    // What differs from other, table by table ("" when nothing does).
    QString DifferencesFrom(const TableSnapshot& other) const;

private:
    std::map<QString, QStringList> mTables;  // table -> sorted rows
};

}  // namespace qvsearch::test
