#include "controls/cCollectionQueryCtl.h"

#include "controls/CollectionQueryCtl.h"

namespace qvsearch {

cCollectionQueryCtl::cCollectionQueryCtl() : ComponentObject("cCollectionQueryCtl") {}

// The control reference goes before the leak hook of the base runs.
cCollectionQueryCtl::~cCollectionQueryCtl() { mControl.reset(); }

}  // namespace qvsearch
