#pragma once

#include <memory>
#include <pugixml.hpp>

#include "qvsearch/Export.h"
#include "qvsearch/IQVResultsCtl.h"
#include "qvsearch/IQVUnknown.h"
#include "qvsearch/Types.h"

namespace qvsearch {

class IQVObject;
class IQVFramework;
class IQVSearch;
class IQVCollectionCreator;

// A search engine as the host drives it.
class QVSEARCH_EXPORT IQVSearchEngine : public virtual IQVUnknown {
public:
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    virtual void Initialize(std::shared_ptr<IQVFramework> framework,
                            std::shared_ptr<IQVSearch> search, const DataArg& data) = 0;
    virtual void Terminate() = 0;
    virtual void Delete() = 0;
    virtual void Load(pugi::xml_node element) = 0;
    virtual void SaveResults(std::shared_ptr<IQVUnknown> target,
                             std::shared_ptr<IQVCollectionCreator> creator) = 0;
    virtual void Search(std::shared_ptr<IQVResultsCtl> resultsControl) = 0;
    virtual void Properties() = 0;
};

}  // namespace qvsearch
