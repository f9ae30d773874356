#pragma once

#include <memory>

#include "core/ComponentObject.h"

namespace qvsearch {

class StateQueryCtl;

// Hands out a reference to a StateQueryCtl: the control's cStateQueryCtl property makes a new
// wrapper on every read. The wrapper keeps its control alive while it lives; the control does not
// keep its wrappers. A wrapper the class factory makes refers to no control.
class cStateQueryCtl : public ComponentObject {
public:
    cStateQueryCtl();
    ~cStateQueryCtl() override;

    // The control this wrapper refers to; null when it refers to none.
    std::shared_ptr<qvsearch::StateQueryCtl> StateQueryCtl() const { return mControl; }

    // Used by the control only.
    void SetControl(std::shared_ptr<qvsearch::StateQueryCtl> control) {
        mControl = std::move(control);
    }

private:
    std::shared_ptr<qvsearch::StateQueryCtl> mControl;
};

}  // namespace qvsearch
