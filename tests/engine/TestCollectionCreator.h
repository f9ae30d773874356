#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch::host {
class Database;
}

namespace qvsearch::test {

// The host's collection creation as the save-results tests need it: a new row of
// eln_collections of the given type with one live section, both with fresh keys.
class TestCollectionCreator : public IQVCollectionCreator {
public:
    struct Created {
        int32_t collectionKey;
        int32_t sectionKey;
        QString typeName;
        QString name;
        int32_t position;
        bool select;
        QVariant creationValue;
        std::shared_ptr<IQVUnknown> target;
    };

    explicit TestCollectionCreator(std::shared_ptr<host::Database> database)
        : mDatabase(std::move(database)) {}

    QString TypeName() const override { return QStringLiteral("TestCollectionCreator"); }
    std::shared_ptr<IQVCollection> CreateCollection(std::shared_ptr<IQVUnknown> target,
                                                    std::shared_ptr<IQVCollectionType> type,
                                                    const QString& name, int32_t position,
                                                    bool select, const QVariant& creationValue,
                                                    const QVariant& element) override;

    std::vector<Created> created;

private:
    const std::shared_ptr<host::Database> mDatabase;
};

}  // namespace qvsearch::test
