#pragma once

#include <QTimeZone>
#include <pugixml.hpp>
#include <vector>

#include "host/model/SectionCriteria.h"

namespace qvsearch::host {

// The criteria of a whole search form as a front end gives them (a one-line query, the API's
// JSON): the sections, whose hits a form unites, or the unannotated search, which is a section
// type of its own without criteria. Days are local to zone.
struct SearchCriteria {
    bool unannotated = false;
    std::vector<SectionCriteria> sections;  // empty for the unannotated search
    QTimeZone zone = QTimeZone::systemTimeZone();

    bool operator==(const SearchCriteria&) const = default;

    // The <section> elements of a search form (SearchFormBuilder's form file) appended to form:
    // type "Search Form" with its cells, or one "Unannotated Search" section.
    void AppendSections(pugi::xml_node form) const;
};

}  // namespace qvsearch::host
