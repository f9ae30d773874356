/*
 * Gives the form's sections, fixed when it was made, by 1-based position, and nothing outside 1 to
 * SectionCount().
 */
#include "host/model/HostForm.h"

#include "host/model/HostSection.h"

namespace qvsearch::host {

std::shared_ptr<IQVSection> HostForm::Section(int32_t position) {
    if (position < 1 || position > SectionCount()) return nullptr;
    return mSections[static_cast<size_t>(position - 1)];
}

}  // namespace qvsearch::host
