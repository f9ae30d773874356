#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QTextStream>
#include <cstdint>
#include <optional>

namespace qvsearch::host {

class Notebook;

// Writes the hits of a session, read row by row from the database (never all at once), as a
// table for people, CSV or JSON. Every row names the hit collection with its type, current
// workflow state, owner and creation date (UTC); section hits add the section.
//
// Section hits are listed only while the notebook's user may see their collection (the access
// view, as it stands when the hits are read): a grant withdrawn after a search hides the
// sections it gave at once. Collection hits are listed as they are: collection names are
// visible notebook-wide, and collection searches do not apply the access view.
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
    HitPrinter(Notebook& notebook, QTextStream& out, Format format)
        : mNotebook(notebook), mOut(out), mFormat(format) {}

    struct Counts {
        int64_t hits = 0;            // rows of the session's hit list
        int64_t sectionHits = 0;     // section-level rows among them
        int64_t hiddenSections = 0;  // section rows of collections the user may not see now
        int64_t Listed() const { return hits - hiddenSections; }
    };
    Counts Count(int32_t sessionKey);

    // Writes at most limit of the hits Count calls listed (all when not given); returns the
    // number written.
    int64_t Print(int32_t sessionKey, std::optional<int64_t> limit);

private:
    // "EXISTS (...)": the user may see the collection of the hit row h; binds one value, the
    // user key.
    QString VisibleCondition() const;

    Notebook& mNotebook;
    QTextStream& mOut;
    const Format mFormat;
};

}  // namespace qvsearch::host
