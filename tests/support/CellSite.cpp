/*
 * Assembles the host objects around one search-form cell: a section of collection 900, a field
 * definition named "Criteria", and the cell joining the two, all sharing the given framework.
 */
#include "support/CellSite.h"

namespace qvsearch::test {

CellSite MakeSite(std::shared_ptr<TestFramework> framework, int32_t sectionKey, int32_t fieldKey,
                  const QString& fieldTypeName) {
    CellSite site;
    site.framework = std::move(framework);
    site.section = std::make_shared<TestSection>(sectionKey, site.framework, 900);
    site.field =
        std::make_shared<TestFieldDef>(fieldKey, QStringLiteral("Criteria"), fieldTypeName);
    // The definition and the cell get their host objects here, after construction. The cell's
    // object is described and keyed by its section key.
    site.field->hostObject =
        std::make_shared<TestHostObject>(QStringLiteral("field Criteria"), "field", fieldKey);
    site.cell = std::make_shared<TestHostSectionCell>(site.section, site.field, site.framework);
    site.cell->hostObject = std::make_shared<TestHostObject>(
        QStringLiteral("cell Criteria of section %1").arg(sectionKey), "section", sectionKey);
    return site;
}

}  // namespace qvsearch::test
