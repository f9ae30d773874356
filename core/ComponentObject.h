#pragma once

#include <QString>
#include <memory>

#include "qvsearch/Error.h"
#include "qvsearch/IQVUnknown.h"

namespace qvsearch {

// Base of every component class: its run-time type name, the leak hooks, and a way to hand
// itself to the host as one of its interfaces. Component objects are always created with
// std::make_shared (the class factory and the fields do), so SharedAs works from the start.
class ComponentObject : public virtual IQVUnknown,
                        public std::enable_shared_from_this<ComponentObject> {
public:
    ComponentObject(const ComponentObject&) = delete;
    ComponentObject& operator=(const ComponentObject&) = delete;

    QString TypeName() const override { return mClassName; }

    // This object seen through interface T; null if it lacks T.
    template <typename T>
    std::shared_ptr<T> SharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

protected:
    // className: the class name without the library ("CollectionQuery").
    explicit ComponentObject(const char* className);
    // Runs after the derived destructor (which calls Terminate).
    ~ComponentObject() override;

    // The accessor rule of every component class: X() returns a held object by reference,
    // through Held, and XPtr() the shared pointer itself. Raises the missing-object error (91)
    // when object is empty.
    template <typename T>
    static T& Held(const std::shared_ptr<T>& object) {
        if (!object) throw Error::MissingObject();
        return *object;
    }

private:
    const QString mClassName;
};

}  // namespace qvsearch
