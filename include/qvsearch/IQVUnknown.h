#pragma once

#include <QString>
#include <memory>

#include "qvsearch/Export.h"

/// @file
/// The root of every interface and the way from one interface of an object to another.

/// The component's public types: the host interfaces (IQV...), the error type, the class factory
/// and the shared value types. docs/embedding.md is the host contract these headers implement.
namespace qvsearch {

/// Root of every interface, host and component alike. Objects are shared (std::shared_ptr) and
/// asked for another interface with std::dynamic_pointer_cast / QueryInterface: an object that
/// lacks an interface yields nothing. Every interface derives virtually from this root, so one
/// object has one root whichever interface it is seen through.
class QVSEARCH_EXPORT IQVUnknown {
public:
    /// Objects are destroyed through any of their interfaces; a component object must be gone
    /// before the library that made it is unloaded (its code and deleter live there).
    virtual ~IQVUnknown() = default;

    /// The object's run-time type name: the class name for component objects ("CollectionQuery"),
    /// the host's own names for host objects ("Recordset" for a row cursor). Error sources and
    /// the component's type tests use it; a host object may answer any stable name.
    virtual QString TypeName() const = 0;
};

/// The object seen through interface T, or null when it does not implement T (asking is never an
/// error). Both sides compare exported type information, so it works across the library boundary.
template <typename T, typename U>
std::shared_ptr<T> QueryInterface(const std::shared_ptr<U>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

/// The raw-pointer form of QueryInterface: borrowed, null when object lacks T.
template <typename T, typename U>
T* QueryInterface(U* object) {
    return dynamic_cast<T*>(object);
}

}  // namespace qvsearch
