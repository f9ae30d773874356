#pragma once

#include <QString>
#include <optional>

class QTextDocument;

namespace qvsearch::host {

class Framework;
class HostSearch;

// The criteria of a search form as a document: for each section, in form order, a heading with
// the section's name and one paragraph per criterion that is on, as the criterion's editing
// control renders it. The controls are made for the rendering only and need the widget
// application object (offscreen will do).
class CriteriaDocument {
public:
    enum class Format { kOdt, kHtml, kText };

    // "odt", "html" or "text"; nothing for any other name.
    static std::optional<Format> FormatNamed(const QString& name);
    static QString FormatNames() { return QStringLiteral("odt, html, text"); }

    // Replaces the document's content with the criteria of search.
    static void Render(Framework& framework, HostSearch& search, QTextDocument& document);

    // Writes document to path in format. Raises Error when the file cannot be written.
    static void Write(const QTextDocument& document, Format format, const QString& path);
    // The document as text in format kHtml or kText (for standard output).
    static QString Text(const QTextDocument& document, Format format);
};

}  // namespace qvsearch::host
