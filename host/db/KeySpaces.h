#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "host/db/Backend.h"

namespace qvsearch::host {

class Database;

// Where the integer keys of the notebook's tables come from, so that any number of connections
// can add rows at the same time without two taking one key.
//
// PostgreSQL: a sequence per key space; nextval never blocks, never hands out a key twice and is
// not undone by a rollback (a rolled-back key is a gap, not a reuse); a sequence that lags behind
// keys written by hand catches up by itself. SQLite: the largest key +
// 1, read inside the write transaction that inserts the row; write transactions take the write
// lock when they begin, so no other connection writes between the read and the insert.
//
// Users and groups are both grantees and share one key space.
class KeySpaces {
public:
    struct Space {
        QString sequence;  // the PostgreSQL sequence
        // The tables whose keys the space hands out, with their key columns.
        std::vector<std::pair<QString, QString>> tables;
    };

    static const std::vector<Space>& All();

    // The next key of table. Raises Error for a table without a key space, and outside a
    // transaction (a key is taken by the transaction that inserts its row).
    static int32_t Next(Database& database, const QString& table);

    // PostgreSQL: the statements that create every sequence, starting after the largest key
    // each space's tables hold now (keys already used stay as they are).
    static QStringList CreateSequences();
    // PostgreSQL: moves every sequence past the largest key its tables hold, after rows were
    // written with keys of their own (a bulk load). Nothing on SQLite.
    static void Advance(Database& database);

private:
    // An expression of the largest key of the space's tables (0 when they are empty).
    static QString LargestKey(const Space& space, Backend backend);
};

}  // namespace qvsearch::host
