/*
 * Builds the host's XML command documents with pugixml, each holding one command as its document
 * element. CreateCommand starts a command of any valid name in an empty document.
 * AppendSaveCommand adds one saveObject entry per call under a "save" root and makes that root on
 * the first call, so one document can save several objects.
 */
#include "host/model/HostCommandBuilder.h"

#include <QRegularExpression>
#include <string_view>

#include "qvsearch/Error.h"
#include "qvsearch/IQVObject.h"

namespace qvsearch::host {

namespace {
// The source names the failing method, e.g. "HostCommandBuilder::CreateCommand", with kObjectError
// as the code.
Error BuilderError(const QString& procedure, const QString& description) {
    return {Error::kObjectError, QStringLiteral("HostCommandBuilder::") + procedure, description};
}
}  // namespace

pugi::xml_node HostCommandBuilder::CreateCommand(pugi::xml_document& document,
                                                 const QString& name) {
    // The name must start with a letter or "_" and go on with letters, digits, "_", "." or "-".
    // "save" passes, while "1save" and "my save" are refused.
    static const QRegularExpression kXmlName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    if (!kXmlName.match(name).hasMatch()) {
        throw BuilderError(QStringLiteral("CreateCommand"),
                           QStringLiteral("\"%1\" is not a command name").arg(name));
    }
    // A document holds only one command, so a second call on the same document is refused, and the
    // message names the command already there.
    if (document.document_element()) {
        throw BuilderError(QStringLiteral("CreateCommand"),
                           QStringLiteral("the document already holds the command \"%1\"")
                               .arg(QString::fromUtf8(document.document_element().name())));
    }
    return document.append_child(name.toUtf8().constData());
}

void HostCommandBuilder::AppendSaveCommand(std::shared_ptr<IQVObject> object,
                                           pugi::xml_document& commands) {
    if (!object)
        throw Error::MissingObject(QStringLiteral("HostCommandBuilder::AppendSaveCommand"));
    pugi::xml_node root = commands.document_element();
    if (!root) {
        root = commands.append_child(kSaveCommand);
    } else if (std::string_view(root.name()) != kSaveCommand) {
        throw BuilderError(
            QStringLiteral("AppendSaveCommand"),
            QStringLiteral("the document holds the command \"%1\", not \"%2\"")
                .arg(QString::fromUtf8(root.name()), QString::fromLatin1(kSaveCommand)));
    }
    pugi::xml_node command = root.append_child(kSaveObject);
    try {
        // The path is written before the data, so the object element always comes before the data
        // element inside each saveObject.
        object->XMLAppendPath(command.append_child(kObject), QVariant(0));
        object->XMLAppendData(command.append_child(kData), QString::fromLatin1(kSavePurpose));
    } catch (...) {
        // A half-written command must not be run later.
        root.remove_child(command);
        throw;
    }
}

}  // namespace qvsearch::host
