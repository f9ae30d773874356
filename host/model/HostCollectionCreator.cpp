/*
 * Creates a collection for saved results in one transaction and returns it loaded fresh from the
 * database. The new key, the action, the collection row and its first section are all written
 * inside one ActionScope. HostCollection::Load runs only after that scope has been committed and
 * closed, so it reads the rows that were just made.
 */
#include "host/model/HostCollectionCreator.h"

#include "host/model/ActionScope.h"
#include "host/model/CollectionWriter.h"
#include "host/model/Framework.h"
#include "host/model/HostCollection.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVFramework.h"

namespace qvsearch::host {

std::shared_ptr<IQVCollection> HostCollectionCreator::CreateCollection(
    std::shared_ptr<IQVUnknown> /*target*/, std::shared_ptr<IQVCollectionType> type,
    const QString& name, int32_t /*position*/, bool /*select*/, const QVariant& creationValue,
    const QVariant& element) {
    const QString source = QStringLiteral("HostCollectionCreator::CreateCollection");
    const std::shared_ptr<Framework> framework = mFramework.lock();
    // Nothing can be written once the framework is gone, and without a type there is no key or
    // name to give the collection, so both cases raise MissingObject first.
    if (!framework || !type) throw Error::MissingObject(source);
    if (!element.isNull()) {
        throw Error(Error::kObjectError, source,
                    QStringLiteral("a new collection cannot be given initial content"));
    }
    CollectionWriter writer(*framework);
    // key is declared outside the block so that it outlives the ActionScope and can be recorded
    // and loaded after Commit.
    int32_t key = 0;
    {
        ActionScope scope(framework->HostDatabase());
        key = writer.NextCollectionKey();
        const int32_t action = scope.BeginAction(
            key, framework->UserKey(), QStringLiteral("Create collection \"") + name + '"');
        writer.InsertCollection(key, type->Key(), name, creationValue);
        // A type made now has no fields, and must not be read into the framework's objects
        // before the transaction that makes it has committed.
        const CollectionWriter::SectionTypeKey sectionType = writer.SectionTypeNamed(type->Name());
        // The final flag is false when SectionTypeNamed has just made the type, in line with the
        // rule above about reading a new type only after commit.
        writer.InsertSection(key, sectionType.key, name, action, !sectionType.created);
        scope.Commit();
    }
    // This is set only after the block completes, so a throw anywhere inside it leaves the
    // previous key in place.
    mLastCreatedKey = key;
    return HostCollection::Load(*framework, key);
}

}  // namespace qvsearch::host
