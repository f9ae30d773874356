#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QTextStream>
#include <cstdint>
#include <optional>

#include "host/model/HitList.h"

namespace qvsearch::host {

class Notebook;

// Writes the hits of the notebook's session (HitList: read row by row, as its user may see
// them) as a table for people, CSV or JSON.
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

    // notebook (whose user the hits are listed for) and out are borrowed.
    HitPrinter(Notebook& notebook, QTextStream& out, Format format);

    using Counts = HitList::Counts;
    // The hits are counted at the first call; later calls give the same counts.
    const Counts& Count();

    // Writes at most limit of the hits Count calls listed (all when not given); returns the
    // number written.
    int64_t Print(std::optional<int64_t> limit);

private:
    HitList mHits;
    QTextStream& mOut;
    const Format mFormat;
    std::optional<Counts> mCounts;
};

}  // namespace qvsearch::host
