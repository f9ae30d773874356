/*
 * Loads one collection and its undeleted sections into a fixed snapshot. Load reads the
 * collection's row, then its section keys in position order, then fetches each section through the
 * framework's object cache, so the collection holds the cache's shared section objects. Section
 * answers by 1-based position from that snapshot and does not query again.
 */
#include "host/model/HostCollection.h"

#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostSection.h"
#include "host/model/ObjectCache.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

HostCollection::HostCollection(int32_t key, QString name, int32_t typeKey, int32_t ownerKey,
                               std::vector<std::shared_ptr<HostSection>> sections)
    : mKey(key),
      mName(std::move(name)),
      mTypeKey(typeKey),
      mOwnerKey(ownerKey),
      mSections(std::move(sections)) {}

std::shared_ptr<HostCollection> HostCollection::Load(Framework& framework, int32_t key) {
    Database& database = framework.HostDatabase();
    const Params keyParam{{QStringLiteral(":cKey"), key}};
    // One marker bound to the same :cKey parameter serves both statements.
    const QString marker = database.ParameterMarker(QStringLiteral(":cKey"));
    const std::shared_ptr<IQVRecordset> row = database.OpenParameterRecordset(
        QStringLiteral("SELECT name, collection_type_key, owner_key FROM eln_collections"
                       " WHERE section_set_key = ") +
            marker,
        keyParam);
    // An unknown key raises Error rather than returning null.
    if (row->AtEnd()) {
        throw Error(Error::kObjectError, QStringLiteral("HostCollection::Load"),
                    QStringLiteral("there is no collection with key %1").arg(key));
    }
    const QString name = row->Field(QStringLiteral("name")).toString();
    const int32_t typeKey = row->Field(QStringLiteral("collection_type_key")).toInt();
    const int32_t ownerKey = row->Field(QStringLiteral("owner_key")).toInt();
    // The values are copied out and the recordset closed before the next statement opens.
    row->Close();

    // All keys are read and the recordset closed before any section is fetched, so no section
    // lookup runs while it is still open.
    std::vector<int32_t> sectionKeys;
    const std::shared_ptr<IQVRecordset> rows = database.OpenParameterRecordset(
        QStringLiteral("SELECT primary_key FROM eln_sections WHERE collection_key = ") + marker +
            QStringLiteral(" AND version_deleted IS NULL ORDER BY position, primary_key"),
        keyParam);
    for (; !rows->AtEnd(); rows->MoveNext()) {
        sectionKeys.push_back(rows->Field(QStringLiteral("primary_key")).toInt());
    }
    rows->Close();
    std::vector<std::shared_ptr<HostSection>> sections;
    for (const int32_t sectionKey : sectionKeys) {
        sections.push_back(framework.Objects().Section(sectionKey));
    }
    return std::shared_ptr<HostCollection>(
        new HostCollection(key, name, typeKey, ownerKey, std::move(sections)));
}

std::shared_ptr<IQVSection> HostCollection::Section(int32_t position) {
    // Valid positions run from 1 to SectionCount() and map to index position - 1: position 1 gives
    // the first section, while 0 or anything past the end gives null.
    if (position < 1 || position > SectionCount()) return nullptr;
    return mSections[static_cast<size_t>(position - 1)];
}

}  // namespace qvsearch::host
