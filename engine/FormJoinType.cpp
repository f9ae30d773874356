/*
 * Finds the join type by scanning the field definitions of the form's first section, in order, for
 * one tagged as a join type field. It then reads the value of that field's cell.
 */
#include "engine/FormJoinType.h"

#include <QString>
#include <memory>

#include "cells/JoinType.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVHostModel.h"

namespace qvsearch {

std::optional<JoinTypeEnum> FormJoinType(IQVForm& form) {
    // Sections are numbered from 1; a form without sections asks for no join type.
    if (form.SectionCount() < 1) return std::nullopt;
    const std::shared_ptr<IQVSection> section = form.Section(1);
    if (!section) throw Error::MissingObject(QStringLiteral("IQVForm.Section"));
    const std::shared_ptr<IQVSectionType> sectionType = section->SectionType();
    if (!sectionType) throw Error::MissingObject(QStringLiteral("IQVSection.SectionType"));

    const int32_t fieldCount = sectionType->FieldCount();
    for (int32_t position = 1; position <= fieldCount; ++position) {
        const std::shared_ptr<IQVFieldDef> field = sectionType->Field(position);
        if (!field) continue;
        const std::shared_ptr<IQVField> tag = field->Tag();
        // Untagged fields and other tag types are skipped. The first join type field ends the
        // scan, either returning its value or raising an error.
        if (!tag || tag->TypeName() != QLatin1String("JoinTypeField")) continue;

        const std::shared_ptr<IQVHostSectionCell> cell = section->Cell(field);
        if (!cell) throw Error::MissingObject(QStringLiteral("IQVSection.Cell"));
        const std::shared_ptr<IQVUnknown> object = cell->Object();
        if (const auto joinType = QueryInterface<JoinType>(object)) {
            return joinType->Value();
        }
        throw Error::TypeMismatch(QString(),
                                  QStringLiteral("the cell of the join type field is not a "
                                                 "join type cell"));
    }
    // Reached only when no field of the first section is a join type field.
    return std::nullopt;
}

}  // namespace qvsearch
