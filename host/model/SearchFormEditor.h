#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

namespace qvsearch::host {

class Framework;
class HostFieldDef;
class HostSearch;
class HostSection;

// The editing operations on search definitions and their forms that a host offers its user.
// Each runs in one action of the search's collection in one transaction (all or nothing), and
// the sections it changes are locked for the framework's session first, so a section another
// session is editing is refused.
class SearchFormEditor {
public:
    // framework is borrowed and must outlive the editor.
    explicit SearchFormEditor(Framework& framework) : mFramework(framework) {}

    // A new search: its form collection (type collectionTypeKey, named title, owned by the
    // current user) and its eln_searches row with engineClass, which must be a class of the
    // component library. The form has no sections yet.
    std::shared_ptr<HostSearch> CreateSearch(const QString& title, const QString& engineClass,
                                             int32_t collectionTypeKey);

    // A new last section of sectionTypeKey in the search's form; every field of the type
    // stores its default criteria (IQVField::InitializeSectionCellData).
    std::shared_ptr<HostSection> AddSection(HostSearch& search, int32_t sectionTypeKey,
                                            const QString& name);

    // A new last section of the same form and type with a copy of source's criteria
    // (IQVField::CopySectionCellData).
    std::shared_ptr<HostSection> CopySection(HostSection& source, const QString& name);

    // Sets the criteria of one cell from element (the cell's XML form) and saves the cell if
    // that changed it. Raises Error for a field without a component cell.
    void SetCellCriteria(HostSection& section, int32_t fieldKey, pugi::xml_node element);

    // Saves every cell of the search's form whose criteria an editing control changed (the
    // cells that are not saved), in one action of the search's collection in one transaction.
    // Returns the number of cells saved. The sections stay locked for the caller to release.
    int SaveChangedCells(HostSearch& search);
    // Gives back the locks this session holds on this connection of every section of the
    // search's form, whoever took them (an editing control, or a save of a cell whose control
    // asks for none). Never throws; a lock that cannot be given back goes with the connection.
    void ReleaseFormLocks(HostSearch& search) noexcept;

    // Saves the configuration of a column's component field (the collection types of a type
    // domain column) from its XML form, in one transaction.
    void SetFieldConfiguration(HostFieldDef& field, pugi::xml_node configuration);

    // Deletes the section (version_deleted = the action) and lets every field drop its data
    // (IQVField::DeleteSectionCellData). The section's lock goes with it.
    void DeleteSection(HostSection& section);

private:
    Framework& mFramework;
};

}  // namespace qvsearch::host
