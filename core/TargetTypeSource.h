#pragma once

#include <memory>

namespace qvsearch {

class IQVCollectionType;

// The collection type that receives a search engine's results, as the engine hands it out. The
// results control finds this on the engine's Object(), so that the controls know no engine
// class: an engine without it is a type mismatch.
class TargetTypeSource {
public:
    virtual ~TargetTypeSource() = default;

    // Resolved through the framework's collection types; null when the engine has none.
    virtual std::shared_ptr<IQVCollectionType> TargetType() = 0;

protected:
    TargetTypeSource() = default;
    TargetTypeSource(const TargetTypeSource&) = default;
    TargetTypeSource& operator=(const TargetTypeSource&) = default;
};

}  // namespace qvsearch
