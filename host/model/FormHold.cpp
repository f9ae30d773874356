#include "host/model/FormHold.h"

#include "host/model/Framework.h"
#include "host/model/ObjectCache.h"

namespace qvsearch::host {

FormHold::FormHold(Framework& framework) : mObjects(framework.Objects()) {
    mObjects.HoldForms(true);
}

// The cache lives as long as its framework, terminated or not.
FormHold::~FormHold() { mObjects.HoldForms(false); }

}  // namespace qvsearch::host
