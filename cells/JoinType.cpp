/*
 * A session-level choice of how the next search's hits combine with those already held, kept as
 * one JoinTypeEnum. Initialisation ignores its data and resets to kJoinTypeReplace. XML input goes
 * through SetValue, so only a changed value clears the saved flag, and XMLAppendData writes the
 * value as a decimal number.
 */
#include "cells/JoinType.h"

#include "util/CriteriaValues.h"

namespace qvsearch {

std::shared_ptr<JoinType> JoinType::Create(const DataArg& data,
                                           std::shared_ptr<IQVFramework> framework,
                                           std::shared_ptr<IQVHostSectionCell> sectionCell) {
    auto cell = std::make_shared<JoinType>();
    cell->Initialize(data, std::move(framework), std::move(sectionCell));
    return cell;
}

JoinType::JoinType() : QueryCell("JoinType", SavedTracking::kTracked) {}

void JoinType::ApplyInitialize(const DataArg& /*data*/) { mValue = kJoinTypeReplace; }

void JoinType::ApplyXml(pugi::xml_node element) {
    const std::optional<QString> text = AttributeText(element, "value");
    if (!text) return;
    // ToInt32 raises before SetValue when the text does not parse, so the value stays unchanged.
    SetValue(static_cast<JoinTypeEnum>(ToInt32(*text)));
}

void JoinType::XMLAppendData(pugi::xml_node parent, const QString& /*mode*/) {
    pugi::xml_node element = AppendElement(parent, "joinType");
    SetAttribute(element, "value", QString::number(static_cast<int32_t>(mValue)));
}

}  // namespace qvsearch
