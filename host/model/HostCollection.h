#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch::host {

class Framework;
class HostSection;

// A collection (a row of eln_collections) with its live sections in position order, as they
// were when it was loaded.
class HostCollection : public IQVCollection {
public:
    // Raises Error when there is no collection with key.
    static std::shared_ptr<HostCollection> Load(Framework& framework, int32_t key);

    QString TypeName() const override { return QStringLiteral("HostCollection"); }
    int32_t Key() const override { return mKey; }
    QString Name() const override { return mName; }
    int32_t SectionCount() const override { return static_cast<int32_t>(mSections.size()); }
    // Nothing for a position outside 1 to SectionCount().
    std::shared_ptr<IQVSection> Section(int32_t position) override;

    int32_t CollectionTypeKey() const { return mTypeKey; }
    int32_t OwnerKey() const { return mOwnerKey; }

private:
    HostCollection(int32_t key, QString name, int32_t typeKey, int32_t ownerKey,
                   std::vector<std::shared_ptr<HostSection>> sections);

    const int32_t mKey;
    const QString mName;
    const int32_t mTypeKey;
    const int32_t mOwnerKey;
    const std::vector<std::shared_ptr<HostSection>> mSections;
};

}  // namespace qvsearch::host
