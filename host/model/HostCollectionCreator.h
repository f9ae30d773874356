#pragma once

#include <memory>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch::host {

class Framework;

// Creates collections for the component (saving search results): the collection, owned by the
// owner collection given as the creation value (Framework::CollectionCreationValue) and granted
// to the current user, with one first section named like the collection, of the section type
// named like the collection type (made when the notebook has none). All in one action of the
// new collection, in one transaction.
class HostCollectionCreator : public IQVCollectionCreator {
public:
    explicit HostCollectionCreator(std::weak_ptr<Framework> framework)
        : mFramework(std::move(framework)) {}

    QString TypeName() const override { return QStringLiteral("HostCollectionCreator"); }
    // target, position and select concern where a windowed host shows the new collection and
    // are not used here; element (initial content) must be empty. creationValue: the owner
    // collection key; null for the current user's.
    std::shared_ptr<IQVCollection> CreateCollection(std::shared_ptr<IQVUnknown> target,
                                                    std::shared_ptr<IQVCollectionType> type,
                                                    const QString& name, int32_t position,
                                                    bool select, const QVariant& creationValue,
                                                    const QVariant& element) override;

    // The key of the collection created last; 0 before the first.
    int32_t LastCreatedKey() const { return mLastCreatedKey; }

private:
    const std::weak_ptr<Framework> mFramework;
    int32_t mLastCreatedKey = 0;
};

}  // namespace qvsearch::host
