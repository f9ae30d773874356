#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch::host {

class Framework;

// The session's hits as a collection: what the collection types provide to the results list
// (IQVCollectionProvider). It holds no rows: its sections are the listed rows of the framework's
// HitList, read when asked. The host's section control recognises it and lists the hit list
// itself, a page at a time.
class HitCollection : public IQVCollection {
public:
    explicit HitCollection(std::weak_ptr<Framework> framework) : mFramework(std::move(framework)) {}

    QString TypeName() const override { return QStringLiteral("HitCollection"); }
    // The hits are no stored collection: key 0.
    int32_t Key() const override { return 0; }
    QString Name() const override { return QStringLiteral("Search Results"); }
    // The listed rows now.
    int32_t SectionCount() const override;
    // The section of the position-th listed row (1-based); nothing for a collection hit or a
    // position outside the list.
    std::shared_ptr<IQVSection> Section(int32_t position) override;

    // Raises Error when the framework is gone or terminated.
    std::shared_ptr<Framework> LockFramework() const;

private:
    const std::weak_ptr<Framework> mFramework;
};

}  // namespace qvsearch::host
