#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>

namespace qvsearch {
class IQVObject;
}

namespace qvsearch::host {

class Framework;
class HostFieldDef;
class HostSearch;
class HostSectionCell;

// What a path addresses. A path is the chain of elements the objects append (XMLAppendPath):
//
//   <search key="5"/>                          the search's own object
//   <search key="5"><tag/></search>            its engine
//   <section key="12"><field key="7"/></section>           the section's cell of field 7
//   <section key="12"><field key="7"><tag/></field></section>   that cell's component cell
//   <field key="7"/>, <field key="7"><tag/></field>        a field definition, its field object
//
// A field element under a section may carry historyAction="30" (a cell showing that version).
struct PathTarget {
    std::shared_ptr<IQVObject> object;      // the addressed object
    bool isComponent = false;               // the path ends in "tag"
    std::shared_ptr<HostSearch> search;     // set for search paths
    std::shared_ptr<HostSectionCell> cell;  // set for cell paths
    bool isHistoryCell = false;             // cell is a history cell the caller terminates
    std::shared_ptr<HostFieldDef> field;    // set for field and cell paths
    std::optional<int32_t> collectionKey;   // the collection a change of the object is of
};

// Resolves paths in a framework's objects. Every fault (an unknown element, a missing or
// non-numeric key, a row that does not exist, an element where none may be) raises Error with
// source "ObjectPath::Resolve" and changes nothing.
class ObjectPath {
public:
    // first: the path's first element.
    static PathTarget Resolve(Framework& framework, pugi::xml_node first);

    // The path of a cell, resolved only as far as the host's section cell (a trailing "tag" is
    // allowed and ignored): for answering "getData" in another framework. historyAction is
    // taken from the field element.
    struct CellAddress {
        int32_t sectionKey = 0;
        int32_t fieldKey = 0;
        std::optional<int32_t> historyAction;
    };
    static CellAddress ReadCellAddress(pugi::xml_node first);
};

}  // namespace qvsearch::host
