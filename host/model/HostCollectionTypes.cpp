/*
 * Reads the notebook's collection types once into a fixed vector and answers lookups by 1-based
 * position, by key text or by exact name. The same file gives HostCollectionType its provided
 * collection: a new HitCollection bound to the framework weak pointer that Load passed to each
 * type.
 */
#include "host/model/HostCollectionTypes.h"

#include "host/db/Database.h"
#include "host/model/HitCollection.h"
#include "host/model/HostCollectionType.h"

namespace qvsearch::host {

std::shared_ptr<HostCollectionTypes> HostCollectionTypes::Load(Database& database,
                                                               std::weak_ptr<Framework> framework) {
    std::vector<std::shared_ptr<HostCollectionType>> types;
    // The ORDER BY on section_set_key is what gives Item its positions in key order.
    const std::shared_ptr<IQVRecordset> rows = database.OpenRecordset(
        QStringLiteral("SELECT section_set_key, name FROM eln_collection_types"
                       " ORDER BY section_set_key"),
        0, 1, 1);
    for (; !rows->AtEnd(); rows->MoveNext()) {
        types.push_back(std::make_shared<HostCollectionType>(
            rows->Field(QStringLiteral("section_set_key")).toInt(),
            rows->Field(QStringLiteral("name")).toString(), framework));
    }
    rows->Close();
    return std::shared_ptr<HostCollectionTypes>(new HostCollectionTypes(std::move(types)));
}

int32_t HostCollectionTypes::Count() const { return static_cast<int32_t>(mTypes.size()); }

std::shared_ptr<IQVCollectionType> HostCollectionTypes::Item(int32_t position) const {
    // With 3 types, Item(1) is mTypes[0] and Item(3) is mTypes[2], while Item(0) and Item(4) give
    // nothing.
    if (position < 1 || position > Count()) return nullptr;
    return mTypes[static_cast<size_t>(position - 1)];
}

std::shared_ptr<IQVCollectionType> HostCollectionTypes::ItemByKey(const QString& keyText) const {
    bool ok = false;
    // Surrounding whitespace is trimmed, so " 12 " finds key 12, and text that does not parse,
    // such as "12a", gives nothing rather than matching key 0.
    const int32_t key = keyText.trimmed().toInt(&ok);
    if (!ok) return nullptr;
    for (const std::shared_ptr<HostCollectionType>& type : mTypes) {
        // The scan is linear and returns the first type with the key.
        if (type->Key() == key) return type;
    }
    return nullptr;
}

std::shared_ptr<IQVCollectionType> HostCollectionTypes::ItemByName(const QString& name) const {
    for (const std::shared_ptr<HostCollectionType>& type : mTypes) {
        if (type->Name() == name) return type;
    }
    return nullptr;
}

std::shared_ptr<IQVCollection> HostCollectionType::ProvidedCollection() {
    // A framework that is gone gives nothing rather than a HitCollection with no session to read.
    // Otherwise each call makes a new HitCollection.
    if (mFramework.expired()) return nullptr;
    return std::make_shared<HitCollection>(mFramework);
}

}  // namespace qvsearch::host
