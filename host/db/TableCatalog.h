#pragma once

#include <QString>
#include <QStringList>

namespace qvsearch::host {

class Database;

// What the database itself says about a table of the notebook.
class TableCatalog {
public:
    // database is borrowed and must outlive the catalog.
    explicit TableCatalog(Database& database) : mDatabase(database) {}

    // The primary-key columns of a table, in key order (lower case); empty when it has none.
    // table must be a plain SQL name.
    QStringList PrimaryKeyColumns(const QString& table);

private:
    Database& mDatabase;
};

}  // namespace qvsearch::host
