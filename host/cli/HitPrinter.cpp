/*
 * Writes the hits of the last search as a table, CSV or JSON. The static helpers turn --format and
 * --limit into a Format and an optional limit. A printer ties a HitList on the notebook's
 * framework to an output stream. Print first takes the cached counts to decide whether section
 * columns appear, writes the header, then writes each row as HitList::Read delivers it. JSON
 * output is one array with one compact object per line.
 */
#include "host/cli/HitPrinter.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "host/cli/CliUsageError.h"
#include "host/model/Framework.h"
#include "host/model/Notebook.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

// One output column. The order of kColumns must match the values array built in Print, which
// indexes both by the same position.
struct Column {
    const char* name;   // CSV header and JSON key
    const char* title;  // table header
    int width;          // table width
    // A number column is right-aligned in the table and written as a JSON integer.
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
// The first six entries are the collection columns; section_key and section are added only when
// the search found section hits.
constexpr int kCollectionColumns = 6;  // the section columns follow

// Too long text is cut to width-1 characters plus an ellipsis, so it fills the width exactly:
// "ABCDEFGHI" at width 7 gives "ABCDEF…". Shorter text is padded, on the left for numbers.
QString Fit(const QString& text, int width, bool right) {
    if (text.size() > width) return text.left(width - 1) + QChar(0x2026);
    return right ? text.rightJustified(width) : text.leftJustified(width);
}

// Removes the blanks that padding leaves after the last column, so table lines do not end in
// spaces.
QString TrimEnd(QString text) {
    while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);
    return text;
}

// Only a field holding a comma, quote, CR or LF is quoted, with inner quotes doubled. For example,
// He said "hi" becomes "He said ""hi""".
QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Null gives an empty cell. A date-time is relabeled as UTC and shown to the minute. Any other
// value is cut to 16 characters, the length of "yyyy-MM-dd HH:mm".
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
    // When --format is not given, the terminal flag chooses between table and CSV.
    return terminal ? Format::kTable : Format::kCsv;
}

std::optional<int64_t> HitPrinter::LimitOf(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("limit"))) return std::nullopt;
    bool ok = false;
    const qlonglong limit = parser.value(QStringLiteral("limit")).toLongLong(&ok);
    // "-1" and "ten" are usage errors; 0 is accepted and lists no rows.
    if (!ok || limit < 0) {
        throw CliUsageError(QStringLiteral("--limit wants a whole number, not \"%1\"")
                                .arg(parser.value(QStringLiteral("limit"))));
    }
    return limit;
}

HitPrinter::Format HitPrinter::ParseFormat(const QString& word) {
    // The value is trimmed and case-insensitive, so " JSON " works, but the error message quotes
    // the word as given.
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("table")) return Format::kTable;
    if (w == QLatin1String("csv")) return Format::kCsv;
    if (w == QLatin1String("json")) return Format::kJson;
    throw CliUsageError(QStringLiteral("--format wants table, csv or json, not \"%1\"").arg(word));
}

HitPrinter::HitPrinter(Notebook& notebook, QTextStream& out, Format format)
    : mHits(notebook.GetFramework()), mOut(out), mFormat(format) {}

const HitPrinter::Counts& HitPrinter::Count() {
    // Right after a search, the size its write told.
    if (!mCounts) mCounts = mHits.CountAfterWrite();
    return *mCounts;
}

int64_t HitPrinter::Print(std::optional<int64_t> limit) {
    const bool sections = Count().sectionHits > 0;
    // With section hits all 8 columns are used, otherwise the first 6.
    const int columns = sections ? static_cast<int>(std::size(kColumns)) : kCollectionColumns;

    QStringList header;
    for (int c = 0; c < columns; ++c) {
        header << (mFormat == Format::kTable ? Fit(QLatin1String(kColumns[c].title),
                                                   kColumns[c].width, kColumns[c].number)
                                             : QLatin1String(kColumns[c].name));
    }
    if (mFormat == Format::kTable) {
        mOut << TrimEnd(header.join(QStringLiteral("  "))) << '\n';
        QStringList rules;
        // The rules cover each column's full width and are not trimmed, while the header line
        // above is.
        for (int c = 0; c < columns; ++c) rules << QString(kColumns[c].width, QLatin1Char('-'));
        mOut << rules.join(QStringLiteral("  ")) << '\n';
    } else if (mFormat == Format::kCsv) {
        mOut << header.join(QLatin1Char(',')) << '\n';
    } else {
        // The JSON array is opened here and closed after the last row.
        mOut << '[';
    }

    int64_t written = 0;
    mHits.Read(limit, [&](const HitList::Row& hit) {
        // The order follows kColumns. The section key and name are null for a row without a
        // section key, and a null owner becomes a null value so JSON writes null.
        const QVariant values[] = {hit.collectionKey,
                                   hit.collection,
                                   hit.type,
                                   hit.owner.isNull() ? QVariant() : QVariant(hit.owner),
                                   hit.created,
                                   hit.state,
                                   hit.sectionKey ? QVariant(*hit.sectionKey) : QVariant(),
                                   hit.sectionKey ? QVariant(hit.section) : QVariant()};
        QStringList texts;
        QJsonObject object;
        for (int c = 0; c < columns; ++c) {
            const QVariant& value = values[c];
            // Index 4 is created_utc, the only column formatted through DateText.
            const QString text = c == 4 ? DateText(value) : value.toString();
            texts << text;
            if (mFormat == Format::kJson) {
                // Nulls become JSON null and number columns integers. Other columns use the same
                // text as the table and CSV, including the formatted date.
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
                // Each object gets its own line, with a comma before every one but the first, so
                // an empty result prints "[]".
                mOut << (written == 0 ? "\n  " : ",\n  ")
                     << QJsonDocument(object).toJson(QJsonDocument::Compact);
                break;
        }
        ++written;
        // Flushing every 1000 rows lets long listings appear as they are written instead of only
        // at the end.
        if (written % 1000 == 0) mOut.flush();
    });
    if (mFormat == Format::kJson) mOut << (written == 0 ? "]\n" : "\n]\n");
    mOut.flush();
    // The count of rows written, which is never more than the limit.
    return written;
}

}  // namespace qvsearch::host
