/*
 * Reads and writes a search's join type through the component cell of the join-type column in the
 * first section of the search's current form. Read and Apply find that cell the same way; when it
 * is absent, Read gives nothing and Apply does nothing. The value travels as a joinType element
 * with an integer value attribute: the cell's object serialises it for Read, and the cell's
 * SetData receives it for Apply.
 */
#include "host/model/SessionJoinType.h"

#include <pugixml.hpp>

#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/IQVSectionCell.h"
#include "qvsearch/IQVObject.h"

namespace qvsearch::host {

namespace {

// The component cell of the join type column of the form's first section; null when none.
std::shared_ptr<IQVSectionCell> JoinTypeCell(HostSearch& search) {
    // The form outlives the lookup only if it is held.
    const std::shared_ptr<HostForm> form = search.HostFormNow();
    const std::vector<std::shared_ptr<HostSection>> sections = form->Sections();
    if (sections.empty()) return nullptr;
    const QString className = FullClassName(QStringLiteral("JoinTypeField"));
    // Only the first section is examined, and the first field whose class name matches wins.
    for (const std::shared_ptr<HostFieldDef>& field : sections.front()->HostType()->Fields()) {
        if (field->ClassName() == className) {
            return sections.front()->CellByFieldKey(field->Key())->ComponentCell();
        }
    }
    return nullptr;
}

}  // namespace

std::optional<int32_t> SessionJoinType::Read(HostSearch& search) {
    const std::shared_ptr<IQVSectionCell> cell = JoinTypeCell(search);
    const std::shared_ptr<IQVObject> object = cell ? cell->QVObject() : nullptr;
    if (!object) return std::nullopt;
    pugi::xml_document document;
    object->XMLAppendData(document, QString());
    const pugi::xml_attribute value = document.child("joinType").attribute("value");
    // A missing value attribute gives nothing; one that holds no number reads as pugixml's default
    // of 0.
    if (!value) return std::nullopt;
    return value.as_int();
}

void SessionJoinType::Apply(HostSearch& search, int32_t joinType) {
    const std::shared_ptr<IQVSectionCell> cell = JoinTypeCell(search);
    if (!cell) return;
    pugi::xml_document document;
    pugi::xml_node element = document.append_child("joinType");
    element.append_attribute("value") = joinType;
    cell->SetData(QStringLiteral("xml"), DataArg(element));
}

}  // namespace qvsearch::host
