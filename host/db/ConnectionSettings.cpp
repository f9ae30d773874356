/*
 * Turns a notebook location text into ConnectionSettings by its form. A postgres URI, or a text
 * that starts like key=value, is parsed as a libpq connection string. The "kind" and "schema"
 * items are taken out of it, and what remains is stored for the connection. Any other text is a
 * SQLite path, optionally prefixed by "sqlite:" and followed by "?kind=N". Describe parses the
 * stored connection string again to print it without the password.
 */
#include "host/db/ConnectionSettings.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include "host/db/ConnInfo.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("ConnectionSettings.FromUrl");

// Trims and accepts only the two supported kind constants; " 2 " passes, while "3" or "two"
// throws.
int32_t ParseKind(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || (value != kDatabaseKindSetOperators && value != kDatabaseKindSubqueries)) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("database kind \"%1\" is not supported: use 1 (set operators) "
                                   "or 2 (subqueries)")
                        .arg(text));
    }
    return value;
}

bool StartsWithCi(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

}  // namespace

ConnectionSettings ConnectionSettings::FromUrl(const QString& url) {
    const QString text = url.trimmed();
    if (text.isEmpty()) {
        throw Error(Error::kObjectError, kSource, QStringLiteral("no database location given"));
    }
    ConnectionSettings settings;

    const bool uri = StartsWithCi(text, "postgresql://") || StartsWithCi(text, "postgres://");
    // "host=/tmp dbname=n" matches; "notes.db" and "dir/a=b.db" do not, because '.' and '/' are
    // outside the class before '='.
    static const QRegularExpression keyValue(QStringLiteral("^[A-Za-z_]+\\s*="));
    if (uri || keyValue.match(text).hasMatch()) {
        ConnInfo info = uri ? ConnInfo::FromUri(text) : ConnInfo::Parse(text);
        settings.backend = Backend::kPostgres;
        // Take removes the item, so neither "kind" nor "schema" reaches the string passed to
        // libpq; an absent kind keeps the default.
        const QString kind = info.Take(QStringLiteral("kind"));
        if (!kind.isEmpty()) settings.databaseKind = ParseKind(kind);
        settings.postgresSchema = info.Take(QStringLiteral("schema"));
        settings.postgresConnInfo = info.ToString();
        return settings;
    }

    QString path = text;
    if (StartsWithCi(path, "sqlite:")) {
        path = path.mid(7);
        if (path.startsWith(QStringLiteral("//"))) path = path.mid(2);
    }
    // The last '?' is used, so a '?' earlier in the path stays part of the file name.
    const qsizetype queryStart = path.lastIndexOf(QLatin1Char('?'));
    if (queryStart >= 0) {
        const QUrlQuery query(path.mid(queryStart + 1));
        // A query without "kind" is left in place as part of the file name: "n.db?x=1" names that
        // file.
        if (query.hasQueryItem(QStringLiteral("kind"))) {
            for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
                // Any key other than kind beside it is refused, such as "n.db?kind=2&mode=ro";
                // with a repeated kind, the last one wins.
                if (key != QLatin1String("kind")) {
                    throw Error(
                        Error::kObjectError, kSource,
                        QStringLiteral("unknown setting \"%1\" for a SQLite notebook").arg(key));
                }
                settings.databaseKind = ParseKind(value);
            }
            path.truncate(queryStart);
        }
    }
    // "sqlite:" or "?kind=2" alone leaves no path and is refused here.
    if (path.isEmpty()) {
        throw Error(Error::kObjectError, kSource, QStringLiteral("no SQLite file name given"));
    }
    settings.backend = Backend::kSqlite;
    settings.sqlitePath = path;
    return settings;
}

QString ConnectionSettings::Describe() const {
    if (backend == Backend::kSqlite) return QStringLiteral("SQLite file ") + sqlitePath;
    QString text = QStringLiteral("PostgreSQL ") + ConnInfo::Parse(postgresConnInfo).ToSafeString();
    if (!postgresSchema.isEmpty()) text += QStringLiteral(" schema ") + postgresSchema;
    return text;
}

}  // namespace qvsearch::host
