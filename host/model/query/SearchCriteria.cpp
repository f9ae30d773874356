/*
 * Writes a form's criteria as <section> elements under the form node.
 */
#include "host/model/query/SearchCriteria.h"

#include <QString>

namespace qvsearch::host {

void SearchCriteria::AppendSections(pugi::xml_node form) const {
    // The unannotated search writes one cell-less section, whatever sections holds.
    if (unannotated) {
        pugi::xml_node section = form.append_child("section");
        section.append_attribute("name") = "Criteria";
        section.append_attribute("type") = "Unannotated Search";
        return;
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        pugi::xml_node section = form.append_child("section");
        // Names count from 1: sections 0, 1, 2 become "Criteria", "Criteria 2", "Criteria 3".
        const QString name =
            i == 0 ? QStringLiteral("Criteria") : QStringLiteral("Criteria %1").arg(i + 1);
        section.append_attribute("name") = name.toStdString().c_str();
        section.append_attribute("type") = "Search Form";
        sections[i].AppendCells(section, zone);
    }
}

}  // namespace qvsearch::host
