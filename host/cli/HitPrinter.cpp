#include "host/cli/HitPrinter.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "host/cli/CliUsageError.h"
#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

// The state of a collection now: the target of its latest transition, else its type's first
// state. Plain SQL that both backends run as it is; %1 is the visibility condition of a section
// hit.
const char* const kHitsQuery =
    "SELECT h.collection_key, c.name, t.name, o.name, "
    " (SELECT MIN(v.action_date) FROM qva_versions v WHERE v.collection_key = h.collection_key),"
    " COALESCE((SELECT st.name FROM qva_versions v, eln_transition_types tt, eln_states st"
    "   WHERE v.collection_key = h.collection_key AND tt.primary_key = v.transition_type_key"
    "   AND st.primary_key = tt.target_state_key"
    "   ORDER BY v.action_date DESC, v.primary_key DESC LIMIT 1),"
    "  (SELECT MIN(st.name) FROM eln_states st WHERE st.collection_type_key ="
    "   c.collection_type_key AND st.position = 1)),"
    " h.section_key, s.name"
    " FROM eln_hit_lists h"
    " JOIN eln_collections c ON c.section_set_key = h.collection_key"
    " JOIN eln_collections t ON t.section_set_key = c.collection_type_key"
    " LEFT JOIN eln_collections o ON o.section_set_key = c.owner_key"
    " LEFT JOIN eln_sections s ON s.primary_key = h.section_key"
    " WHERE h.session_key = ? AND (h.section_key IS NULL OR %1)"
    " ORDER BY h.collection_key, h.section_key";

struct Column {
    const char* name;   // CSV header and JSON key
    const char* title;  // table header
    int width;          // table width
    bool number;
};

constexpr Column kColumns[] = {
    {"collection_key", "Key", 7, true},
    {"collection", "Collection", 46, false},
    {"type", "Type", 10, false},
    {"owner", "Owner", 12, false},
    {"created_utc", "Created (UTC)", 16, false},
    {"state", "State", 10, false},
    {"section_key", "Section", 7, true},
    {"section", "Section name", 20, false},
};
constexpr int kCollectionColumns = 6;  // the section columns follow

QString Fit(const QString& text, int width, bool right) {
    if (text.size() > width) return text.left(width - 1) + QChar(0x2026);
    return right ? text.rightJustified(width) : text.leftJustified(width);
}

QString TrimEnd(QString text) {
    while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);
    return text;
}

QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DateText(const QVariant& value) {
    if (value.isNull()) return QString();
    if (value.typeId() == QMetaType::QDateTime) {
        QDateTime utc = value.toDateTime();
        utc.setTimeSpec(Qt::UTC);
        return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    return value.toString().left(16);
}

}  // namespace

void HitPrinter::AddOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("format"),
                      QStringLiteral("How to list the hits: table, csv or json (default: table on "
                                     "a terminal, csv otherwise)."),
                      QStringLiteral("FORMAT")});
    parser.addOption({QStringLiteral("limit"),
                      QStringLiteral("List at most N hits (all by default)."),
                      QStringLiteral("N")});
}

HitPrinter::Format HitPrinter::FormatOf(const QCommandLineParser& parser, bool terminal) {
    if (parser.isSet(QStringLiteral("format"))) {
        return ParseFormat(parser.value(QStringLiteral("format")));
    }
    return terminal ? Format::kTable : Format::kCsv;
}

std::optional<int64_t> HitPrinter::LimitOf(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("limit"))) return std::nullopt;
    bool ok = false;
    const qlonglong limit = parser.value(QStringLiteral("limit")).toLongLong(&ok);
    if (!ok || limit < 0) {
        throw CliUsageError(QStringLiteral("--limit wants a whole number, not \"%1\"")
                                .arg(parser.value(QStringLiteral("limit"))));
    }
    return limit;
}

HitPrinter::Format HitPrinter::ParseFormat(const QString& word) {
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("table")) return Format::kTable;
    if (w == QLatin1String("csv")) return Format::kCsv;
    if (w == QLatin1String("json")) return Format::kJson;
    throw CliUsageError(QStringLiteral("--format wants table, csv or json, not \"%1\"").arg(word));
}

QString HitPrinter::VisibleCondition() const {
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM %1 a WHERE a.collection_key = h.collection_key"
               " AND a.grantee_key = ?)")
        .arg(mNotebook.GetFramework().AccessViewName());
}

HitPrinter::Counts HitPrinter::Count(int32_t sessionKey) {
    QSqlQuery query(mNotebook.GetDatabase().QtDatabase());
    query.prepare(QStringLiteral("SELECT COUNT(*), COUNT(h.section_key),"
                                 " COUNT(CASE WHEN h.section_key IS NOT NULL AND NOT %1 THEN 1 END)"
                                 " FROM eln_hit_lists h WHERE h.session_key = ?")
                      .arg(VisibleCondition()));
    query.addBindValue(mNotebook.Session().UserKey());
    query.addBindValue(sessionKey);
    if (!query.exec() || !query.next()) {
        throw Error(Error::kObjectError, QStringLiteral("HitPrinter::Count"),
                    QStringLiteral("cannot count the hits: ") + query.lastError().text());
    }
    return {query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toLongLong()};
}

int64_t HitPrinter::Print(int32_t sessionKey, std::optional<int64_t> limit) {
    const bool sections = Count(sessionKey).sectionHits > 0;
    const int columns = sections ? static_cast<int>(std::size(kColumns)) : kCollectionColumns;

    QSqlQuery query(mNotebook.GetDatabase().QtDatabase());
    query.setForwardOnly(true);  // rows stream from the database one at a time
    if (!query.prepare(QString::fromLatin1(kHitsQuery).arg(VisibleCondition()))) {
        throw Error(Error::kObjectError, QStringLiteral("HitPrinter::Print"),
                    QStringLiteral("cannot read the hits: ") + query.lastError().text());
    }
    query.addBindValue(sessionKey);
    query.addBindValue(mNotebook.Session().UserKey());
    if (!query.exec()) {
        throw Error(Error::kObjectError, QStringLiteral("HitPrinter::Print"),
                    QStringLiteral("cannot read the hits: ") + query.lastError().text());
    }

    QStringList header;
    for (int c = 0; c < columns; ++c) {
        header << (mFormat == Format::kTable ? Fit(QLatin1String(kColumns[c].title),
                                                   kColumns[c].width, kColumns[c].number)
                                             : QLatin1String(kColumns[c].name));
    }
    if (mFormat == Format::kTable) {
        mOut << TrimEnd(header.join(QStringLiteral("  "))) << '\n';
        QStringList rules;
        for (int c = 0; c < columns; ++c) rules << QString(kColumns[c].width, QLatin1Char('-'));
        mOut << rules.join(QStringLiteral("  ")) << '\n';
    } else if (mFormat == Format::kCsv) {
        mOut << header.join(QLatin1Char(',')) << '\n';
    } else {
        mOut << '[';
    }

    int64_t written = 0;
    while ((!limit || written < *limit) && query.next()) {
        // Columns of the query: key, name, type, owner, created, state, section key, section.
        const QVariant values[] = {query.value(0), query.value(1), query.value(2), query.value(3),
                                   query.value(4), query.value(5), query.value(6), query.value(7)};
        QStringList texts;
        QJsonObject object;
        for (int c = 0; c < columns; ++c) {
            const QVariant& value = values[c];
            const QString text = c == 4 ? DateText(value) : value.toString();
            texts << text;
            if (mFormat == Format::kJson) {
                object.insert(QLatin1String(kColumns[c].name), value.isNull() ? QJsonValue()
                                                               : kColumns[c].number
                                                                   ? QJsonValue(value.toLongLong())
                                                                   : QJsonValue(text));
            }
        }
        switch (mFormat) {
            case Format::kTable: {
                QStringList cells;
                for (int c = 0; c < columns; ++c) {
                    cells << Fit(texts[c], kColumns[c].width, kColumns[c].number);
                }
                mOut << TrimEnd(cells.join(QStringLiteral("  "))) << '\n';
                break;
            }
            case Format::kCsv: {
                QStringList cells;
                for (const QString& text : texts) cells << CsvField(text);
                mOut << cells.join(QLatin1Char(',')) << '\n';
                break;
            }
            case Format::kJson:
                mOut << (written == 0 ? "\n  " : ",\n  ")
                     << QJsonDocument(object).toJson(QJsonDocument::Compact);
                break;
        }
        ++written;
        if (written % 1000 == 0) mOut.flush();
    }
    if (mFormat == Format::kJson) mOut << (written == 0 ? "]\n" : "\n]\n");
    mOut.flush();
    return written;
}

}  // namespace qvsearch::host
