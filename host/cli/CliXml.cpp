/*
 * Reads XML files into pugixml documents and prints nodes back as one-line text for the command
 * line. Load turns a file that cannot be read, or XML that does not parse, into an Error naming
 * the file and, for a parse error, its line and column.
 */
#include "host/cli/CliXml.h"

#include <QFile>
#include <sstream>

#include "qvsearch/Error.h"

namespace qvsearch::host {

QString CliXml::Text(const pugi::xml_node& node) {
    std::ostringstream text;
    // format_raw with an empty indent writes no newlines or indentation between elements.
    node.print(text, "", pugi::format_raw);
    return QString::fromStdString(text.str());
}

void CliXml::Load(const QString& path, pugi::xml_document& document) {
    const QString source = QStringLiteral("qvsearch");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(Error::kObjectError, source,
                    QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!result) {
        // The line and column of the offset, for people editing the file.
        const auto offset = static_cast<qsizetype>(result.offset);
        const QByteArray before = bytes.left(offset);
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
        throw Error(Error::kObjectError, source,
                    QStringLiteral("\"%1\" is not valid XML (line %2, column %3: %4)")
                        .arg(path)
                        .arg(line)
                        .arg(column)
                        .arg(QString::fromUtf8(result.description())));
    }
}

}  // namespace qvsearch::host
