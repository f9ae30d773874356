#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <set>

namespace qvsearch::host {
class Database;
}

namespace qvsearch::test {

// Writes the rows the query cells search (collection types, collections, states, transitions,
// versions) straight into a real notebook database, and runs a cell's clause on it.
class CellDataset {
public:
    explicit CellDataset(host::Database& database) : mDatabase(database) {}

    // A collection type: an eln_collections row whose key is its own type key.
    void AddType(int32_t key, const QString& name);
    void AddCollection(int32_t key, int32_t typeKey, const QString& name, int32_t ownerKey = 0);
    void AddState(int32_t key, int32_t typeKey, const QString& name, int32_t position);
    void AddTransition(int32_t key, int32_t typeKey, int32_t targetStateKey);
    // A version of a collection at the UTC instant utc; a transition when transitionKey is set.
    void AddVersion(int32_t key, int32_t collectionKey, const QDateTime& utc,
                    std::optional<int32_t> transitionKey = std::nullopt,
                    bool annotationRequired = false,
                    const std::optional<QString>& annotation = std::nullopt);
    void AddSection(int32_t key, int32_t collectionKey, int32_t versionCreated);
    void AddField(int32_t key, const QString& name, const QString& configXml = QString());

    // The distinct keys of the first column of the statement's rows.
    std::set<int32_t> Keys(const QString& statement);

private:
    host::Database& mDatabase;
};

// A UTC instant (or a zone-free local value) from its parts.
QDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace qvsearch::test
