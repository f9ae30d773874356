/*
 * Maps each class name the host may ask for to a function that makes a new shared instance of that
 * class, and exposes the table through the factory's methods and the library's C entry points.
 * CreateInstance and ClassNames both build the full name from the short table name, so a lookup
 * matches exactly the names ClassNames lists, in table order. The live object count is not kept
 * here: both CanUnloadNow and DllCanUnloadNow read the library-wide count, so unloading is allowed
 * only once every counted object is gone.
 */
#include "factory/ComponentClassFactory.h"

#include <array>

#include "controls/CollectionQueryCtl.h"
#include "controls/CollectionTypeQueryCtl.h"
#include "controls/CollectionsResultsCtl.h"
#include "controls/JoinTypeCtl.h"
#include "controls/StateQueryCtl.h"
#include "controls/UnannotatedQueryCtl.h"
#include "controls/cCollectionQueryCtl.h"
#include "controls/cStateQueryCtl.h"
#include "engine/CollectionSearchEngine.h"
#include "engine/SectionSearchEngine.h"
#include "fields/CTypeDomainField.h"
#include "fields/CollectionQueryFactory.h"
#include "fields/CollectionTypeField.h"
#include "fields/JoinTypeField.h"
#include "fields/StateQueryField.h"
#include "fields/UnannotatedQueryField.h"
#include "qvsearch/Error.h"
#include "qvsearch/Export.h"
#include "util/LeakUtils.h"

namespace qvsearch {

namespace {

using Creator = std::shared_ptr<IQVUnknown> (*)();

// Instantiated once per table entry so each entry holds a plain function pointer; each call makes
// a new object, and nothing is cached or shared between calls.
template <typename T>
std::shared_ptr<IQVUnknown> Create() {
    return std::make_shared<T>();
}

struct ClassEntry {
    const char* name;  // the class name without the library
    Creator create;
};

// Every class the host creates by name; one line per class.
constexpr std::array kClasses{
    ClassEntry{"CollectionSearchEngine", &Create<CollectionSearchEngine>},
    ClassEntry{"SectionSearchEngine", &Create<SectionSearchEngine>},
    ClassEntry{"CollectionQueryFactory", &Create<CollectionQueryFactory>},
    ClassEntry{"StateQueryField", &Create<StateQueryField>},
    ClassEntry{"CollectionTypeField", &Create<CollectionTypeField>},
    ClassEntry{"UnannotatedQueryField", &Create<UnannotatedQueryField>},
    ClassEntry{"JoinTypeField", &Create<JoinTypeField>},
    ClassEntry{"CTypeDomainField", &Create<CTypeDomainField>},
    ClassEntry{"CollectionQueryCtl", &Create<CollectionQueryCtl>},
    ClassEntry{"StateQueryCtl", &Create<StateQueryCtl>},
    ClassEntry{"CollectionTypeQueryCtl", &Create<CollectionTypeQueryCtl>},
    ClassEntry{"UnannotatedQueryCtl", &Create<UnannotatedQueryCtl>},
    ClassEntry{"JoinTypeCtl", &Create<JoinTypeCtl>},
    ClassEntry{"cCollectionQueryCtl", &Create<cCollectionQueryCtl>},
    ClassEntry{"cStateQueryCtl", &Create<cStateQueryCtl>},
    ClassEntry{"CollectionsResultsCtl", &Create<CollectionsResultsCtl>},
};

// Both lookup and listing go through this, so the names accepted and the names listed cannot drift
// apart.
QString FullName(const char* className) { return FullClassName(QString::fromLatin1(className)); }

}  // namespace

std::shared_ptr<IQVUnknown> ComponentClassFactory::CreateInstance(const QString& fullName) const {
    // Linear search over the table; the comparison is exact and case-sensitive, as QString
    // equality is, and the first matching entry creates the object.
    for (const ClassEntry& entry : kClasses) {
        if (fullName == FullName(entry.name)) return entry.create();
    }
    throw Error(Error::kObjectError, QStringLiteral("ClassFactory::CreateInstance"),
                QStringLiteral("the class \"") + fullName +
                    QStringLiteral("\" is not a class of ") + QString::fromLatin1(kLibraryName));
}

QStringList ComponentClassFactory::ClassNames() const {
    QStringList names;
    for (const ClassEntry& entry : kClasses) names << FullName(entry.name);
    return names;
}

int64_t ComponentClassFactory::LiveObjectCount() const { return qvsearch::LiveObjectCount(); }

bool ComponentClassFactory::CanUnloadNow() const { return LiveObjectCount() == 0; }

}  // namespace qvsearch

// The library's entry points carry no logic of the component's own: there is no registry to
// write on this platform, and the factory is stateless.
extern "C" {

// The function-local static is built on the first call and lives until the process ends; every
// call returns the same address.
QVSEARCH_EXPORT const qvsearch::IQVClassFactory* DllGetClassObject() {
    static const qvsearch::ComponentClassFactory factory;
    return &factory;
}

// Uses the COM-style result: 0 when no component object is alive and 1 otherwise, the reverse
// sense of CanUnloadNow's bool.
QVSEARCH_EXPORT int32_t DllCanUnloadNow() { return qvsearch::LiveObjectCount() == 0 ? 0 : 1; }

QVSEARCH_EXPORT int32_t DllRegisterServer() { return 0; }

QVSEARCH_EXPORT int32_t DllUnregisterServer() { return 0; }
}
