#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

namespace qvsearch {

class IQVCollectionType;
class IQVCollectionTypes;

// The whole persistent state of a collection search engine: its target collection type, named
// either by key or by name (at most one of the two is in use), the resolved type as a cache, and
// whether the state in memory equals the stored one.
//
// XML form: <collectionSearchEngine><targetCollectionType key="12"/></collectionSearchEngine>,
// or with name="..." instead of key, or an empty root when there is no target type.
class TargetTypeConfiguration {
public:
    enum class ReadMode {
        kInitialize,  // the stored state: taken as it is, and saved
        kXml,         // a change: goes through the key setter, saved only when nothing changed
    };

    int32_t Key() const { return mKey; }
    // The key setter: a different key drops the cached type, empties the name and clears saved.
    void SetKey(int32_t key);
    const QString& Name() const { return mName; }
    bool Saved() const { return mSaved; }
    void SetSaved(bool saved) { mSaved = saved; }

    // No target type, nothing cached; the saved flag is left alone.
    void Clear();
    void DropCachedType() { mType.reset(); }

    // Reads the children of the root element ("targetCollectionType/@name" before
    // "targetCollectionType/@key"); raises error 13 or 6 for a key that is not a 32-bit number.
    void Read(pugi::xml_node element, ReadMode mode);

    // Appends the root element, written for mode, to parent. In "export" the type is resolved and
    // named; in any other mode the key (or else the name) is written as it is. types may be null
    // in modes other than "export".
    pugi::xml_node Append(pugi::xml_node parent, const QString& mode, IQVCollectionTypes* types);

    // The cached type; else the type of the key or of the name, cached (a name found also sets
    // the key to the type's key, keeping the name). Null when there is none.
    std::shared_ptr<IQVCollectionType> Resolve(IQVCollectionTypes& types);

private:
    int32_t mKey = 0;
    QString mName;
    std::shared_ptr<IQVCollectionType> mType;
    bool mSaved = false;
};

}  // namespace qvsearch
