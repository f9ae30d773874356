#include "controls/cStateQueryCtl.h"

#include "controls/StateQueryCtl.h"

namespace qvsearch {

cStateQueryCtl::cStateQueryCtl() : ComponentObject("cStateQueryCtl") {}

// The control reference goes before the leak hook of the base runs.
cStateQueryCtl::~cStateQueryCtl() { mControl.reset(); }

}  // namespace qvsearch
