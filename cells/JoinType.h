#pragma once

#include <memory>

#include "cells/QueryCell.h"
#include "qvsearch/Types.h"

namespace qvsearch {

// How the hits of the next search combine with those the previous search left in the session.
// The cell holds one JoinTypeEnum value, contributes no SQL and stores nothing: every new cell
// starts at kJoinTypeReplace. The engine reads Value and refuses values outside 0 to 6.
class JoinType : public QueryCell {
public:
    // The package-internal initialiser, used by JoinTypeField only; whatever data is given, the
    // value starts at kJoinTypeReplace and the cell is saved.
    static std::shared_ptr<JoinType> Create(const DataArg& data,
                                            std::shared_ptr<IQVFramework> framework,
                                            std::shared_ptr<IQVHostSectionCell> sectionCell);

    JoinType();

    JoinTypeEnum Value() const { return mValue; }
    // Any 32-bit value is stored; a change clears the saved flag.
    void SetValue(JoinTypeEnum value) { Assign(mValue, value); }

    // IQVObject: one "joinType" element whose "value" is the enum value in decimal.
    void XMLAppendData(pugi::xml_node parent, const QString& mode) override;

protected:
    void ApplyInitialize(const DataArg& data) override;
    // Takes "@value" when present; a text that is not a number raises error 13 and leaves the
    // value unchanged.
    void ApplyXml(pugi::xml_node element) override;

private:
    JoinTypeEnum mValue = kJoinTypeReplace;
};

}  // namespace qvsearch
