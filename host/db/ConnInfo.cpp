#include "host/db/ConnInfo.h"

#include <QUrl>

#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("ConnectionSettings.FromUrl");

Error BadText(const QString& why) {
    return {Error::kObjectError, kSource,
            QStringLiteral("unusable PostgreSQL connection text: ") + why};
}

QString Decode(const QString& part) { return QUrl::fromPercentEncoding(part.toUtf8()); }

bool IsKeyChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Values that are empty or contain whitespace, a single quote or a backslash are single-quoted,
// with backslash and quote escaped. "a b" becomes 'a b', "it's" becomes 'it\'s', and an empty
// value becomes ''.
QString Quote(const QString& value) {
    bool plain = !value.isEmpty();
    for (const QChar c : value) {
        if (c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('\\')) plain = false;
    }
    if (plain) return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

}  // namespace

// Scans pairs left to right. A key is made of letters, digits and underscores, and whitespace may
// surround '='. Parsing "host=db port = 5432 password='a b'" gives host=db, port=5432 and
// password=a b.
ConnInfo ConnInfo::Parse(const QString& text) {
    ConnInfo info;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && text[i].isSpace()) ++i;
        if (i >= n) break;
        const qsizetype keyStart = i;
        while (i < n && IsKeyChar(text[i])) ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        while (i < n && text[i].isSpace()) ++i;
        // The reported position is one-based, so "=x" reports position 1.
        if (key.isEmpty() || i >= n || text[i] != QLatin1Char('=')) {
            throw BadText(QStringLiteral("expected key=value at position %1").arg(keyStart + 1));
        }
        ++i;
        while (i < n && text[i].isSpace()) ++i;
        QString value;
        if (i < n && text[i] == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text[i++];
                // Inside quotes, a backslash keeps the next character literally. A backslash as
                // the very last character is kept as is, and the missing closing quote then
                // throws.
                if (c == QLatin1Char('\\') && i < n) {
                    value += text[i++];
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed) throw BadText(QStringLiteral("unterminated quoted value of ") + key);
        } else {
            // An unquoted value runs to the next whitespace. A backslash lets the following
            // character, including a space, join the value, while a trailing lone backslash is
            // kept.
            while (i < n && !text[i].isSpace()) {
                if (text[i] == QLatin1Char('\\') && i + 1 < n) ++i;
                value += text[i++];
            }
        }
        info.Set(key, value);
    }
    return info;
}

ConnInfo ConnInfo::FromUri(const QString& uri) {
    const qsizetype schemeEnd = uri.indexOf(QStringLiteral("://"));
    if (schemeEnd < 0) throw BadText(QStringLiteral("not a postgresql:// URI"));
    QString rest = uri.mid(schemeEnd + 3);
    ConnInfo info;

    QString query;
    const qsizetype queryStart = rest.indexOf(QLatin1Char('?'));
    if (queryStart >= 0) {
        query = rest.mid(queryStart + 1);
        rest.truncate(queryStart);
    }
    QString path;
    const qsizetype pathStart = rest.indexOf(QLatin1Char('/'));
    if (pathStart >= 0) {
        path = rest.mid(pathStart + 1);
        rest.truncate(pathStart);
    }
    // The last '@' is used, so an unencoded '@' inside the password still leaves the host intact.
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        info.Set(QStringLiteral("user"), Decode(colon >= 0 ? userInfo.left(colon) : userInfo));
        if (colon >= 0) info.Set(QStringLiteral("password"), Decode(userInfo.mid(colon + 1)));
    }
    if (!rest.isEmpty()) {
        // host, host:port, [v6 address]:port
        QString host = rest;
        QString port;
        if (rest.startsWith(QLatin1Char('['))) {
            const qsizetype close = rest.indexOf(QLatin1Char(']'));
            if (close < 0) throw BadText(QStringLiteral("unterminated [address]"));
            host = rest.mid(1, close - 1);
            // A port is taken only when ':' directly follows ']'.
            if (close + 1 < rest.size() && rest[close + 1] == QLatin1Char(':'))
                port = rest.mid(close + 2);
        } else if (!rest.contains(QLatin1Char(','))) {
            const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
            if (colon >= 0) {
                host = rest.left(colon);
                port = rest.mid(colon + 1);
            }
        }
        if (!host.isEmpty()) info.Set(QStringLiteral("host"), Decode(host));
        if (!port.isEmpty()) info.Set(QStringLiteral("port"), Decode(port));
    }
    if (!path.isEmpty()) info.Set(QStringLiteral("dbname"), Decode(path));
    for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Items with no '=' or an empty name throw, while empty items from "&&" are skipped by the
        // split.
        if (eq <= 0) throw BadText(QStringLiteral("query item without a value: ") + item);
        info.Set(Decode(item.left(eq)), Decode(item.mid(eq + 1)));
    }
    return info;
}

// An absent key gives an empty QString, the same as a key that is present with an empty value.
QString ConnInfo::Value(const QString& key) const {
    for (const auto& [k, v] : mItems) {
        if (k == key) return v;
    }
    return QString();
}

// Removes every entry with the key and returns the last value removed, or an empty string if there
// was none.
QString ConnInfo::Take(const QString& key) {
    QString value;
    for (auto it = mItems.begin(); it != mItems.end();) {
        if (it->first == key) {
            value = it->second;
            it = mItems.erase(it);
        } else {
            ++it;
        }
    }
    return value;
}

// Replacing in place keeps the key's original position, so ToString keeps the order in which keys
// first appeared.
void ConnInfo::Set(const QString& key, const QString& value) {
    for (auto& item : mItems) {
        if (item.first == key) {
            item.second = value;
            return;
        }
    }
    mItems.emplace_back(key, value);
}

QString ConnInfo::ToString() const {
    QStringList parts;
    for (const auto& [key, value] : mItems) parts << key + QLatin1Char('=') + Quote(value);
    return parts.join(QLatin1Char(' '));
}

// The output matches ToString except that the password entry is left out, so the text can be shown
// in messages.
QString ConnInfo::ToSafeString() const {
    QStringList parts;
    for (const auto& [key, value] : mItems) {
        if (key == QLatin1String("password")) continue;
        parts << key + QLatin1Char('=') + Quote(value);
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace qvsearch::host
