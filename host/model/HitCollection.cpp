/*
 * Serves the session's listed hits as a collection by asking the framework's HitList each time it
 * is called, so it always reflects the hit list as it stands. Each public call first goes through
 * LockFramework, which turns a released or terminated framework into an Error rather than a read
 * of a dead database.
 */
#include "host/model/HitCollection.h"

#include <algorithm>
#include <limits>

#include "host/model/Framework.h"
#include "host/model/HitList.h"
#include "host/model/HostSection.h"
#include "host/model/ObjectCache.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

std::shared_ptr<Framework> HitCollection::LockFramework() const {
    std::shared_ptr<Framework> framework = mFramework.lock();
    if (!framework || framework->IsTerminated()) {
        throw Error(Error::kObjectError, QStringLiteral("HitCollection"),
                    QStringLiteral("the framework of the search results has been terminated"));
    }
    return framework;
}

int32_t HitCollection::SectionCount() const {
    const std::shared_ptr<Framework> framework = LockFramework();
    const int64_t listed = HitList(*framework).Count().Listed();
    // Listed() is 64-bit while the interface counts in int32_t, so it is clamped rather than
    // wrapped: 3,000,000,000 listed rows report 2,147,483,647, not a negative count.
    return static_cast<int32_t>(std::min<int64_t>(listed, std::numeric_limits<int32_t>::max()));
}

std::shared_ptr<IQVSection> HitCollection::Section(int32_t position) {
    if (position < 1) return nullptr;
    const std::shared_ptr<Framework> framework = LockFramework();
    // Positions are 1-based and the page skips position - 1 rows of list order, so position 3
    // skips two rows and reads the third; a collection hit carries no sectionKey and gives null.
    const std::vector<HitList::Row> rows = HitList(*framework).ReadPage({.skip = position - 1}, 1);
    if (rows.empty() || !rows.front().sectionKey) return nullptr;
    return framework->Objects().Section(*rows.front().sectionKey);
}

}  // namespace qvsearch::host
