#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "support/TestForm.h"
#include "support/TestFramework.h"

namespace qvsearch::test {

// The host objects one component cell or field lives among: a section of a search form with one
// field. The section does not list the field, so only the site holds the section, and only the
// site and its host cell hold the definition.
struct CellSite {
    std::shared_ptr<TestFramework> framework;
    std::shared_ptr<TestSection> section;
    std::shared_ptr<TestFieldDef> field;
    std::shared_ptr<TestHostSectionCell> cell;
};

// A site for section sectionKey of collection 900 with field fieldKey named "Criteria" of type
// fieldTypeName; the definition and the cell have host objects ("field Criteria" with the path
// step <field key=fieldKey>, "cell Criteria of section S" with <section key=S>).
CellSite MakeSite(std::shared_ptr<TestFramework> framework, int32_t sectionKey, int32_t fieldKey,
                  const QString& fieldTypeName = QStringLiteral("Query"));

}  // namespace qvsearch::test
