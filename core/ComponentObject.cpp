/*
 * Registers each component object with the leak tracker under its full class name, and unregisters
 * it on destruction.
 */
#include "core/ComponentObject.h"

#include "qvsearch/ClassFactory.h"
#include "util/LeakUtils.h"

namespace qvsearch {

ComponentObject::ComponentObject(const char* className)
    : mClassName(QString::fromLatin1(className)) {
    LeakTrackAdd(FullClassName(mClassName));
}

ComponentObject::~ComponentObject() { LeakTrackRemove(FullClassName(mClassName)); }

}  // namespace qvsearch
