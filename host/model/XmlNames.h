#pragma once

#include <QString>
#include <pugixml.hpp>

namespace qvsearch::host {

// The name of an element of a command or path document, for messages.
inline QString NameOf(pugi::xml_node node) { return QString::fromUtf8(node.name()); }

}  // namespace qvsearch::host
