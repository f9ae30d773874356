/*
 * Keeps the target collection type of a collection search engine as a key or a name, moves it to
 * and from XML, and caches the type it resolves to. Read and SetKey keep the key and the name
 * exclusive, and they drop the cache whenever the value it was resolved from changes. Resolve
 * fills the cache and may turn a name into a key, which Append then writes.
 */
#include "engine/TargetTypeConfiguration.h"

#include "qvsearch/IQVFramework.h"
#include "util/DBUtils.h"

namespace qvsearch {

namespace {
constexpr const char* kRootName = "collectionSearchEngine";
constexpr const char* kTypeElement = "targetCollectionType";
}  // namespace

void TargetTypeConfiguration::SetKey(int32_t key) {
    // With the same key, the cached type and the saved flag stay, so reading back an unchanged key
    // does not count as a change.
    if (key == mKey) return;
    mKey = key;
    mType.reset();
    mName.clear();
    mSaved = false;
}

void TargetTypeConfiguration::Clear() {
    mKey = 0;
    mName.clear();
    mType.reset();
}

void TargetTypeConfiguration::Read(pugi::xml_node element, ReadMode mode) {
    const pugi::xpath_node nameNode = element.select_node("targetCollectionType/@name");
    if (nameNode) {
        const QString name = QString::fromUtf8(nameNode.attribute().value());
        if (mode == ReadMode::kInitialize) {
            // The cache is kept only when it came from this same name; a key in use means the
            // cache came from that key instead.
            if (mKey != 0 || name != mName) mType.reset();
            mKey = 0;
            mName = name;
            mSaved = true;
        } else {
            // Clears any key in use, which also empties the name and the cache, before the new
            // name is taken; saved ends false either way.
            SetKey(0);
            if (name != mName) mType.reset();
            mName = name;
            mSaved = false;
        }
        return;
    }

    const pugi::xpath_node keyNode = element.select_node("targetCollectionType/@key");
    const int32_t key = keyNode ? ToInt32(QString::fromUtf8(keyNode.attribute().value())) : 0;
    if (mode == ReadMode::kInitialize) {
        if (key != mKey) mType.reset();
        mKey = key;
        mSaved = true;
    } else {
        SetKey(key);
    }
}

pugi::xml_node TargetTypeConfiguration::Append(pugi::xml_node parent, const QString& mode,
                                               IQVCollectionTypes* types) {
    pugi::xml_node root = parent.append_child(kRootName);
    if (mode == QLatin1String("export")) {
        const std::shared_ptr<IQVCollectionType> type = types ? Resolve(*types) : nullptr;
        if (type) {
            root.append_child(kTypeElement)
                .append_attribute("name")
                .set_value(type->Name().toUtf8().constData());
        }
    } else if (mKey != 0) {
        root.append_child(kTypeElement).append_attribute("key").set_value(mKey);
    } else if (!mName.isEmpty()) {
        root.append_child(kTypeElement)
            .append_attribute("name")
            .set_value(mName.toUtf8().constData());
    }
    return root;
}

std::shared_ptr<IQVCollectionType> TargetTypeConfiguration::Resolve(IQVCollectionTypes& types) {
    if (mType) return mType;
    if (mKey != 0) {
        mType = types.ItemByKey(QString::number(mKey));
    } else if (!mName.isEmpty()) {
        mType = types.ItemByName(mName);
        // A name that is found also sets the key, so a later Append outside export writes
        // key="..." instead of the name.
        if (mType) mKey = mType->Key();
    }
    return mType;
}

}  // namespace qvsearch
