#pragma once

#include <memory>

#include "core/ComponentObject.h"

namespace qvsearch {

class CollectionQueryCtl;

// Hands out a reference to a CollectionQueryCtl: the control's cCollectionQueryCtl property makes a
// new wrapper on every read. The wrapper keeps its control alive while it lives; the control does
// not keep its wrappers. A wrapper the class factory makes refers to no control.
class cCollectionQueryCtl : public ComponentObject {
public:
    cCollectionQueryCtl();
    ~cCollectionQueryCtl() override;

    // The control this wrapper refers to; null when it refers to none.
    std::shared_ptr<qvsearch::CollectionQueryCtl> CollectionQueryCtl() const { return mControl; }

    // Used by the control only.
    void SetControl(std::shared_ptr<qvsearch::CollectionQueryCtl> control) {
        mControl = std::move(control);
    }

private:
    std::shared_ptr<qvsearch::CollectionQueryCtl> mControl;
};

}  // namespace qvsearch
