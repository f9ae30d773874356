#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QTextStream>
#include <cstdint>
#include <optional>

namespace qvsearch::host {

class Database;

// Writes the hits of a session, read row by row from the database (never all at once), as a
// table for people, CSV or JSON. Every row names the hit collection with its type, current
// workflow state, owner and creation date (UTC); section hits add the section.
class HitPrinter {
public:
    enum class Format { kTable, kCsv, kJson };

    // --format and --limit.
    static void AddOptions(QCommandLineParser& parser);
    // The format of --format; by default a table on a terminal and CSV for a pipe or file.
    static Format FormatOf(const QCommandLineParser& parser, bool terminal);
    static std::optional<int64_t> LimitOf(const QCommandLineParser& parser);
    // "table", "csv" or "json"; raises CliUsageError for another word.
    static Format ParseFormat(const QString& word);

    // database and out are borrowed.
    HitPrinter(Database& database, QTextStream& out, Format format)
        : mDatabase(database), mOut(out), mFormat(format) {}

    struct Counts {
        int64_t hits = 0;
        int64_t sectionHits = 0;
    };
    Counts Count(int32_t sessionKey);

    // Writes at most limit rows (all when not given); returns the number written.
    int64_t Print(int32_t sessionKey, std::optional<int64_t> limit);

private:
    Database& mDatabase;
    QTextStream& mOut;
    const Format mFormat;
};

}  // namespace qvsearch::host
