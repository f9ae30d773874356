#pragma once

#include <QString>
#include <memory>

#include "qvsearch/Export.h"

namespace qvsearch {

// Root of every interface, host and component alike. Objects are shared (std::shared_ptr) and
// asked for another interface with std::dynamic_pointer_cast / QueryInterface: an object that
// lacks an interface yields nothing. Every interface derives virtually from this root, so one
// object has one root whichever interface it is seen through.
class QVSEARCH_EXPORT IQVUnknown {
public:
    virtual ~IQVUnknown() = default;

    // The object's run-time type name: the class name for component objects ("CollectionQuery"),
    // the host's own names for host objects ("Recordset" for a row cursor).
    virtual QString TypeName() const = 0;
};

template <typename T, typename U>
std::shared_ptr<T> QueryInterface(const std::shared_ptr<U>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

template <typename T, typename U>
T* QueryInterface(U* object) {
    return dynamic_cast<T*>(object);
}

}  // namespace qvsearch
