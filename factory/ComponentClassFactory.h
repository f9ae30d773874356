#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "qvsearch/ClassFactory.h"

namespace qvsearch {

// The library's class factory: creates every class the host may create by its full name
// ("QVSearchEngine9.CollectionSearchEngine"). Cells are created by their fields only and are not
// listed. Stateless; the one instance is the one DllGetClassObject hands out. It knows every
// concrete class, so it sits in a folder above all of them and nothing includes it.
class ComponentClassFactory : public IQVClassFactory {
public:
    // Raises kObjectError for a name that is not one of ClassNames().
    std::shared_ptr<IQVUnknown> CreateInstance(const QString& fullName) const override;
    QStringList ClassNames() const override;
    int64_t LiveObjectCount() const override;
    bool CanUnloadNow() const override;
};

}  // namespace qvsearch
