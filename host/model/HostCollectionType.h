#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVResultsCtl.h"

namespace qvsearch::host {

class Framework;

// One collection type of the notebook (a row of eln_collection_types). As the target type of a
// search it provides the collection the results list shows: the session's hits (HitCollection)
// of its framework.
class HostCollectionType : public IQVCollectionType, public IQVCollectionProvider {
public:
    // framework: the framework whose session's hits the type provides; none for a type read
    // without one, which provides nothing.
    HostCollectionType(int32_t key, QString name, std::weak_ptr<Framework> framework = {})
        : mKey(key), mName(std::move(name)), mFramework(std::move(framework)) {}

    QString TypeName() const override { return QStringLiteral("HostCollectionType"); }
    int32_t Key() const override { return mKey; }
    QString Name() const override { return mName; }
    // A new HitCollection of the framework; nothing without a framework.
    std::shared_ptr<IQVCollection> ProvidedCollection() override;

private:
    const int32_t mKey;
    const QString mName;
    const std::weak_ptr<Framework> mFramework;
};

}  // namespace qvsearch::host
