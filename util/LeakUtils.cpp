#include "util/LeakUtils.h"

#include <atomic>

namespace qvsearch {

namespace {
// The only counter of the library: component objects alive now.
std::atomic<int64_t> gLiveObjects{0};
}  // namespace

void LeakTrackAdd(const QString& /*identity*/) { ++gLiveObjects; }

void LeakTrackRemove(const QString& /*identity*/) { --gLiveObjects; }

int64_t LiveObjectCount() { return gLiveObjects.load(); }

}  // namespace qvsearch
