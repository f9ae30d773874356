#pragma once

#include <memory>
#include <vector>

namespace qvsearch {

class IQVCollectionType;

// The collection types a search is restricted to, as the field that holds them hands them out.
// The domain cell finds this on its field's tag, so that the cells know no field class: a tag
// without it is a type mismatch.
class CollectionTypeDomain {
public:
    virtual ~CollectionTypeDomain() = default;

    // The resolved domain in stored order: the host's collection types, each found by its key
    // or name; an entry that names no collection type any more is dropped.
    virtual std::vector<std::shared_ptr<IQVCollectionType>> Domain() = 0;

protected:
    CollectionTypeDomain() = default;
    CollectionTypeDomain(const CollectionTypeDomain&) = default;
    CollectionTypeDomain& operator=(const CollectionTypeDomain&) = default;
};

}  // namespace qvsearch
