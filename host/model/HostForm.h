#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch::host {

class HostSection;

// The search form of a search as it was when the form was asked for: the live sections of the
// search's collection in position order.
class HostForm : public IQVForm {
public:
    explicit HostForm(std::vector<std::shared_ptr<HostSection>> sections)
        : mSections(std::move(sections)) {}

    QString TypeName() const override { return QStringLiteral("HostForm"); }
    int32_t SectionCount() const override { return static_cast<int32_t>(mSections.size()); }
    // Nothing for a position outside 1 to SectionCount().
    std::shared_ptr<IQVSection> Section(int32_t position) override;

    const std::vector<std::shared_ptr<HostSection>>& Sections() const { return mSections; }

private:
    const std::vector<std::shared_ptr<HostSection>> mSections;
};

}  // namespace qvsearch::host
