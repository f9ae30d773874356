#pragma once

#include <memory>
#include <pugixml.hpp>

#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"
#include "qvsearch/Types.h"

namespace qvsearch {

class IQVObject;
class IQVFramework;
class IQVSearch;
class IQVCollectionCreator;

// The results control of a search, as the engine calls it.
class QVSEARCH_EXPORT IQVResultsCtl : public virtual IQVUnknown {
public:
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    // Told that a search ran, with the nodes below "result/search" of its reply. The engines
    // answer an empty <search/>: the hits are the session's hit list in the database, which the
    // control lists.
    virtual void ShowResults(const XmlNodeList& results) = 0;
};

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
