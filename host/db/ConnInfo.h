#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace qvsearch::host {

// A libpq connection string as ordered key/value pairs ("host=/tmp/x port=5432 dbname=n").
class ConnInfo {
public:
    using Items = std::vector<std::pair<QString, QString>>;

    // Parses key = value pairs; a value may be single-quoted with \' and \\ escapes. Raises
    // Error for a text that is not of that form.
    static ConnInfo Parse(const QString& text);
    // Parses a postgresql:// or postgres:// URI (percent-encoded parts, query items as keys).
    static ConnInfo FromUri(const QString& uri);

    const Items& GetItems() const { return mItems; }
    QString Value(const QString& key) const;
    // Removes key and returns its value ("" when absent).
    QString Take(const QString& key);
    void Set(const QString& key, const QString& value);

    // The key=value text, values quoted where needed.
    QString ToString() const;
    // The same without the password.
    QString ToSafeString() const;

private:
    Items mItems;
};

}  // namespace qvsearch::host
