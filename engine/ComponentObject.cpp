/*
 * Adds each component object to leak tracking when it is constructed, and removes that same entry
 * when it is destroyed. The entry is named by the library name, a dot and the class name.
 */
#include "engine/ComponentObject.h"

#include "qvsearch/ClassFactory.h"
#include "util/LeakUtils.h"

namespace qvsearch {

namespace {
QString Identity(const QString& className) {
    return QString::fromLatin1(kLibraryName) + QLatin1Char('.') + className;
}
}  // namespace

ComponentObject::ComponentObject(const char* className)
    : mClassName(QString::fromLatin1(className)) {
    LeakTrackAdd(Identity(mClassName));
}

ComponentObject::~ComponentObject() { LeakTrackRemove(Identity(mClassName)); }

}  // namespace qvsearch
