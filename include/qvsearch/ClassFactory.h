#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "qvsearch/Error.h"
#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"

namespace qvsearch {

// The library name every class name starts with.
inline constexpr const char* kLibraryName = "QVSearchEngine9";

// The full name the host creates a class by: "QVSearchEngine9." and the class name.
inline QString FullClassName(const QString& className) {
    return QString::fromLatin1(kLibraryName) + QLatin1Char('.') + className;
}

// Creates the component's classes by their full name ("QVSearchEngine9.CollectionSearchEngine").
class QVSEARCH_EXPORT IQVClassFactory {
public:
    virtual ~IQVClassFactory() = default;
    // Raises kObjectError for a name the library does not know.
    virtual std::shared_ptr<IQVUnknown> CreateInstance(const QString& fullName) const = 0;
    virtual QStringList ClassNames() const = 0;
    // Live component objects, from the leak hooks.
    virtual int64_t LiveObjectCount() const = 0;
    // True when no component object is alive and the library may be unloaded.
    virtual bool CanUnloadNow() const = 0;
};

}  // namespace qvsearch

// Entry points of the library, resolved by the host at run time. They carry no logic of the
// component's own.
extern "C" {
// The class factory of the library; valid while the library is loaded.
using QVGetClassObjectFn = const qvsearch::IQVClassFactory* (*)();
QVSEARCH_EXPORT const qvsearch::IQVClassFactory* DllGetClassObject();
// 0 (S_OK) when the library may be unloaded, 1 (S_FALSE) otherwise.
QVSEARCH_EXPORT int32_t DllCanUnloadNow();
QVSEARCH_EXPORT int32_t DllRegisterServer();
QVSEARCH_EXPORT int32_t DllUnregisterServer();
}
