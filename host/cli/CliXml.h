#pragma once

#include <QString>
#include <pugixml.hpp>

namespace qvsearch::host {

// XML as the command line reads and shows it.
class CliXml {
public:
    // The node's XML on one line, without a declaration.
    static QString Text(const pugi::xml_node& node);
    // Reads an XML file; raises Error naming the file, and the line and column of a parse
    // error.
    static void Load(const QString& path, pugi::xml_document& document);
};

}  // namespace qvsearch::host
