#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qvsearch/IQVFramework.h"

namespace qvsearch::host {

class Database;
class Framework;
class HostCollectionType;

// The notebook's collection types (eln_collection_types), read once, in key order. Position is
// 1-based; lookups give nothing when there is no such type. Names are matched exactly.
class HostCollectionTypes : public IQVCollectionTypes {
public:
    // framework: the framework the types provide the hits of (see HostCollectionType).
    static std::shared_ptr<HostCollectionTypes> Load(Database& database,
                                                     std::weak_ptr<Framework> framework = {});

    QString TypeName() const override { return QStringLiteral("HostCollectionTypes"); }
    int32_t Count() const override;
    std::shared_ptr<IQVCollectionType> Item(int32_t position) const override;
    std::shared_ptr<IQVCollectionType> ItemByKey(const QString& keyText) const override;
    std::shared_ptr<IQVCollectionType> ItemByName(const QString& name) const override;

private:
    explicit HostCollectionTypes(std::vector<std::shared_ptr<HostCollectionType>> types)
        : mTypes(std::move(types)) {}

    const std::vector<std::shared_ptr<HostCollectionType>> mTypes;
};

}  // namespace qvsearch::host
