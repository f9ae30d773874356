/*
 * Builds a QTextDocument from a search's current form: a bold title, then for each section a
 * level-2 heading and, for each field whose column has an editing control, that control's own
 * rendering, copied in as a fragment. A section where nothing is rendered gets an italic "No
 * criteria" line. Write saves the result as OpenDocument Text through QTextDocumentWriter, or as
 * UTF-8 HTML or plain text through QFile, and raises Error when the file cannot be written.
 */
#include "host/gui/CriteriaDocument.h"

#include <QFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <memory>

#include "host/gui/FieldControls.h"
#include "host/model/FieldControlSite.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("CriteriaDocument");

void InsertHeading(QTextCursor& cursor, const QString& text, int level) {
    QTextBlockFormat block;
    block.setHeadingLevel(level);
    // The level-1 heading sits flush at the top; lower headings get 12 of space above them to set
    // the sections apart.
    block.setTopMargin(level == 1 ? 0 : 12);
    block.setBottomMargin(6);
    QTextCharFormat chars;
    chars.setFontWeight(QFont::Bold);
    chars.setFontPointSize(level == 1 ? 16 : 13);
    // The char format is given to the new block too, so the block's own line takes the heading's
    // size and weight.
    cursor.insertBlock(block, chars);
    cursor.insertText(text, chars);
}

// The control's rendering as a fragment; empty when the control writes nothing (its criterion
// is off).
QTextDocumentFragment RenderControl(IQVFieldCtl& control) {
    auto* renderer = QueryInterface<IQVWordRenderer>(&control);
    // A control that does not implement IQVWordRenderer writes nothing and is treated like a
    // criterion that is off.
    if (!renderer) return {};
    // A scratch document keeps the control's cursor away from the target document and lets its
    // output be tested before anything is inserted.
    QTextDocument scratch;
    QTextCursor cursor(&scratch);
    renderer->Render(cursor);
    // Whitespace counts as nothing, so a control that writes only an empty paragraph leaves no
    // blank block in the document.
    if (scratch.toPlainText().trimmed().isEmpty()) return {};
    return QTextDocumentFragment(&scratch);
}

}  // namespace

std::optional<CriteriaDocument::Format> CriteriaDocument::FormatNamed(const QString& name) {
    if (name == QLatin1String("odt")) return Format::kOdt;
    if (name == QLatin1String("html")) return Format::kHtml;
    if (name == QLatin1String("text")) return Format::kText;
    return std::nullopt;
}

void CriteriaDocument::Render(Framework& framework, HostSearch& search, QTextDocument& document) {
    document.clear();
    document.setMetaInformation(QTextDocument::DocumentTitle, search.Title());
    QTextCursor cursor(&document);
    QTextCharFormat title;
    title.setFontWeight(QFont::Bold);
    title.setFontPointSize(16);
    // Setting the block's char format as well makes the title's line height match its text.
    cursor.setBlockCharFormat(title);
    cursor.insertText(search.Title(), title);

    // Rendering changes nothing: the site is only asked whether the cells may be edited.
    const auto site = std::make_shared<FieldControlSite>(framework.weak_from_this());
    // The form outlives the loop only if it is held.
    const std::shared_ptr<HostForm> form = search.HostFormNow();
    for (const std::shared_ptr<HostSection>& section : form->Sections()) {
        InsertHeading(cursor, section->Name(), 2);
        bool any = false;
        for (const std::shared_ptr<HostFieldDef>& field : section->HostType()->Fields()) {
            // Fields whose column has no control, such as content fields, come back null and are
            // skipped.
            const std::shared_ptr<IQVFieldCtl> control = FieldControls::Create(
                framework.Library(), section->CellByFieldKey(field->Key()), site);
            if (!control) continue;
            const QTextDocumentFragment fragment = RenderControl(*control);
            // The control is made for this rendering only and is terminated as soon as its
            // fragment is taken, even when that fragment is empty.
            control->Terminate();
            if (fragment.isEmpty()) continue;
            // Each criterion gets a block of its own with default formats, so the heading's bold,
            // large type does not carry over into it.
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            cursor.insertFragment(fragment);
            any = true;
        }
        // any stays false when every field either had no control or rendered nothing.
        if (!any) {
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            QTextCharFormat note;
            note.setFontItalic(true);
            cursor.insertText(QStringLiteral("No criteria"), note);
        }
    }
}

void CriteriaDocument::Write(const QTextDocument& document, Format format, const QString& path) {
    if (format == Format::kOdt) {
        // "odf" is QTextDocumentWriter's format name for OpenDocument Text.
        QTextDocumentWriter writer(path, QByteArrayLiteral("odf"));
        if (!writer.write(&document)) {
            throw Error(Error::kObjectError, kSource,
                        QStringLiteral("the document \"%1\" cannot be written: %2")
                            .arg(path, writer.device() ? writer.device()->errorString()
                                                       : QStringLiteral("no file")));
        }
        return;
    }
    QFile file(path);
    // Truncate keeps an older, longer file from leaving a tail; the flush is checked so that a
    // failed buffered write is reported here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(Text(document, format).toUtf8()) < 0 || !file.flush()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the document \"%1\" cannot be written: %2")
                        .arg(path, file.errorString()));
    }
}

QString CriteriaDocument::Text(const QTextDocument& document, Format format) {
    // Any format other than kHtml gives plain text with a final newline, so output to a terminal
    // ends at the start of a line.
    return format == Format::kHtml ? document.toHtml() : document.toPlainText() + QLatin1Char('\n');
}

}  // namespace qvsearch::host
