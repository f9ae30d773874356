#pragma once

#include <QString>
#include <cstdint>

#include "qvsearch/IQVFramework.h"

namespace qvsearch::host {

// One collection type of the notebook (a row of eln_collection_types).
class HostCollectionType : public IQVCollectionType {
public:
    HostCollectionType(int32_t key, QString name) : mKey(key), mName(std::move(name)) {}

    QString TypeName() const override { return QStringLiteral("HostCollectionType"); }
    int32_t Key() const override { return mKey; }
    QString Name() const override { return mName; }

private:
    const int32_t mKey;
    const QString mName;
};

}  // namespace qvsearch::host
