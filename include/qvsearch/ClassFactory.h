#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "qvsearch/Error.h"
#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"

namespace qvsearch {

/// @file
/// How a host creates the component's objects: the class factory and the library's entry points.

/// The library name every class name starts with.
inline constexpr const char* kLibraryName = "QVSearchEngine9";

/// The full name the host creates a class by: "QVSearchEngine9." and the class name.
inline QString FullClassName(const QString& className) {
    return QString::fromLatin1(kLibraryName) + QLatin1Char('.') + className;
}

/// Creates the component's classes by their full name ("QVSearchEngine9.CollectionSearchEngine").
/// The one factory of a loaded library (DllGetClassObject); the host never deletes it. Callable
/// from any thread; the objects it makes belong to the thread that uses them (docs/embedding.md).
class QVSEARCH_EXPORT IQVClassFactory {
public:
    /// Owned by the library, which destroys it when it is unloaded.
    virtual ~IQVClassFactory() = default;
    /// A new, uninitialised object of the class; the caller shares it and asks it for the
    /// interface it needs (QueryInterface). Raises kObjectError for a name the library does not
    /// know.
    virtual std::shared_ptr<IQVUnknown> CreateInstance(const QString& fullName) const = 0;
    /// Every full class name CreateInstance accepts, for a host that lists or checks them.
    virtual QStringList ClassNames() const = 0;
    /// Live component objects, from the leak hooks: after every object has been terminated and
    /// released it is back to what it was before, so a host's tests can find cycles it left.
    virtual int64_t LiveObjectCount() const = 0;
    /// True when no component object is alive and the library may be unloaded. Hosts keep the
    /// library loaded for the life of the process all the same (docs/embedding.md).
    virtual bool CanUnloadNow() const = 0;
};

}  // namespace qvsearch

// Entry points of the library, resolved by the host at run time. They carry no logic of the
// component's own.
extern "C" {
/// The type of DllGetClassObject, for a host that resolves it with dlsym or QLibrary.
using QVGetClassObjectFn = const qvsearch::IQVClassFactory* (*)();
/// The class factory of the library; valid while the library is loaded, never null.
QVSEARCH_EXPORT const qvsearch::IQVClassFactory* DllGetClassObject();
/// 0 (S_OK) when the library may be unloaded, 1 (S_FALSE) otherwise.
QVSEARCH_EXPORT int32_t DllCanUnloadNow();
/// Class registration of an in-process component server: nothing to register here; returns 0.
QVSEARCH_EXPORT int32_t DllRegisterServer();
/// The counterpart of DllRegisterServer; returns 0.
QVSEARCH_EXPORT int32_t DllUnregisterServer();
}
