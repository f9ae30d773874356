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

// The component's object for one column of a search form.
class QVSEARCH_EXPORT IQVField : public virtual IQVUnknown {
public:
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    virtual void Initialize(std::shared_ptr<IQVFramework> framework,
                            std::shared_ptr<IQVFieldDef> field, const DataArg& data) = 0;
    virtual void Terminate() = 0;
    virtual void Load(pugi::xml_node element) = 0;
    virtual void LoadSectionCellData(std::shared_ptr<IQVHostSectionCell> cell,
                                     pugi::xml_node element) = 0;
    // Creates the cell of a section; the caller owns it.
    virtual std::shared_ptr<IQVSectionCell> QVSectionCell(std::shared_ptr<IQVHostSectionCell> cell,
                                                          const DataArg& data) = 0;
    virtual void CopySectionCellData(IQVSection& source, IQVSection& target) = 0;
    virtual void DeleteSectionCellData(int32_t sectionKey) = 0;
    virtual void InitializeSectionCellData(int32_t sectionKey) = 0;
    // The action keys of the stored versions of a section's row, ascending.
    virtual std::vector<int32_t> CreateVersionKeySet(int32_t sectionKey) = 0;
    virtual void Properties() = 0;
};

}  // namespace qvsearch
