#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"
#include "qvsearch/Types.h"

namespace qvsearch {

class IQVObject;
class IQVFramework;
class IQVFieldDef;
class IQVHostSectionCell;
class IQVSection;
class IQVSectionCell;

/// @file
/// The field objects: one per column of a search form, the makers of its cells.

/// The component's object for one column of a search form (CollectionQueryFactory,
/// StateQueryField, CollectionTypeField, UnannotatedQueryField, JoinTypeField, CTypeDomainField):
/// it creates the column's cell for each section and keeps the cells' criteria rows.
class QVSEARCH_EXPORT IQVField : public virtual IQVUnknown {
public:
    /// The field's IQVObject (path: the field definition's path and `<tag/>`).
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    /// The field itself through its root interface.
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    /// Keeps framework and field (the host's column definition) until Terminate; data is the
    /// field's stored configuration (the element of ELN_fields.config_xml) or nothing, in which
    /// case a field that has a configuration reads field->ConfigXml() in direct access mode.
    /// Call once.
    virtual void Initialize(std::shared_ptr<IQVFramework> framework,
                            std::shared_ptr<IQVFieldDef> field, const DataArg& data) = 0;
    /// Drops the framework and the field definition (the cycle field -> definition -> field).
    /// Call after the cells the field made are terminated. Never throws.
    virtual void Terminate() = 0;
    /// Reads the field's configuration element; only CTypeDomainField has one.
    virtual void Load(pugi::xml_node element) = 0;
    /// Writes a new section's criteria row from element: creates the default row, then has the
    /// section's component cell (cell->Object()) Save element.
    virtual void LoadSectionCellData(std::shared_ptr<IQVHostSectionCell> cell,
                                     pugi::xml_node element) = 0;
    /// Creates the cell of a section; the caller owns it.
    /// data: nothing (the cell reads its criteria row, or asks "getData" when the access mode is
    /// not direct), a recordset on the row, or the cell's XML element. The new cell is saved.
    virtual std::shared_ptr<IQVSectionCell> QVSectionCell(std::shared_ptr<IQVHostSectionCell> cell,
                                                          const DataArg& data) = 0;
    /// Copies this column's criteria row of section source to section target (a copied form).
    virtual void CopySectionCellData(IQVSection& source, IQVSection& target) = 0;
    /// Told that a section is being deleted; the component's fields leave its criteria rows in
    /// place (a deleted section is marked, not removed).
    virtual void DeleteSectionCellData(int32_t sectionKey) = 0;
    /// Writes the default criteria row (every criterion off) of a new section, for the fields
    /// that keep one.
    virtual void InitializeSectionCellData(int32_t sectionKey) = 0;
    /// The action keys of the stored versions of a section's row, ascending.
    virtual std::vector<int32_t> CreateVersionKeySet(int32_t sectionKey) = 0;
    /// Shows the field's properties (a dialog for CTypeDomainField, a message for the others).
    virtual void Properties() = 0;
};

}  // namespace qvsearch
