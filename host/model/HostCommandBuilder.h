#pragma once

#include <memory>
#include <pugixml.hpp>

#include "qvsearch/IQVFramework.h"

namespace qvsearch::host {

// Makes the command elements of the host's command documents. A command document holds exactly
// one command, its document element. A save-command document looks like this:
//
//   <save>
//     <saveObject>
//       <object><section key="12"><field key="7"><tag/></field></section></object>
//       <data><collectionQuery isNameSearch="true" .../></data>
//     </saveObject>
//     ...
//   </save>
//
// "object" holds the path that the saved object appends (XMLAppendPath) and "data" the XML it
// writes (XMLAppendData, purpose "storage"); running the document calls the object's Save with
// that XML.
class HostCommandBuilder : public IQVCommandBuilder {
public:
    static constexpr const char* kSaveCommand = "save";
    static constexpr const char* kSaveObject = "saveObject";
    static constexpr const char* kObject = "object";
    static constexpr const char* kData = "data";
    static constexpr const char* kSavePurpose = "storage";

    QString TypeName() const override { return QStringLiteral("HostCommandBuilder"); }

    // Raises Error when the document already holds a command or name is not an XML name.
    pugi::xml_node CreateCommand(pugi::xml_document& document, const QString& name) override;
    // Starts a save-command document when commands is empty; raises Error when it holds another
    // command or object is nothing.
    void AppendSaveCommand(std::shared_ptr<IQVObject> object,
                           pugi::xml_document& commands) override;
};

}  // namespace qvsearch::host
