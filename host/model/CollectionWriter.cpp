/*
 * Writes the rows that create collections, sections and section types, through the framework's
 * database and inside the caller's transaction. NextCollectionKey is called first and its key is
 * passed back to InsertCollection. InsertSection appends a section at the end of its collection
 * and can let the components of the type's fields fill their cell rows. SectionTypeNamed finds a
 * type by name or makes one, and on PostgreSQL it takes a table lock so that concurrent makers
 * create only one.
 */
#include "host/model/CollectionWriter.h"

#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostSectionType.h"
#include "host/model/ObjectCache.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"

namespace qvsearch::host {

int32_t CollectionWriter::NextCollectionKey() {
    // Collections are keyed by the section_set_key column, so the next key is taken from that
    // column.
    return mFramework.HostDatabase().NextKey(QStringLiteral("eln_collections"),
                                             QStringLiteral("section_set_key"));
}

void CollectionWriter::InsertCollection(int32_t key, int32_t typeKey, const QString& name,
                                        const QVariant& givenOwner) {
    // A null owner falls back to the framework's collection-creation value. The owner must convert
    // to an integer collection key; otherwise nothing is written.
    const QVariant owner = givenOwner.isNull() ? mFramework.CollectionCreationValue() : givenOwner;
    bool isKey = false;
    owner.toInt(&isKey);
    if (!isKey) {
        throw Error(Error::kObjectError, QStringLiteral("CollectionWriter::InsertCollection"),
                    QStringLiteral("the current user has no owner collection: new collections "
                                   "need a collection of the owner type named by the user's "
                                   "last name"));
    }
    Database& database = mFramework.HostDatabase();
    // The keys go into the SQL text as integers; only the name, which is free text, is passed as a
    // bound parameter.
    database.Execute(QStringLiteral("INSERT INTO eln_collections(section_set_key, "
                                    "collection_type_key, name, owner_key) VALUES(%1, %2, %3, %4)")
                         .arg(key)
                         .arg(typeKey)
                         .arg(database.ParameterMarker(QStringLiteral(":name")))
                         .arg(owner.toInt()),
                     {{QStringLiteral(":name"), name}});
    // The creator sees what it made, whatever the collection's type grants.
    database.Execute(QStringLiteral("INSERT INTO eln_grants(collection_key, grantee_key)"
                                    " VALUES(%1, %2)")
                         .arg(key)
                         .arg(mFramework.UserKey()));
}

int32_t CollectionWriter::InsertSection(int32_t collectionKey, int32_t typeKey, const QString& name,
                                        int32_t actionKey, bool initializeCells) {
    Database& database = mFramework.HostDatabase();
    // Resolve the type first: an unknown type fails before anything is written.
    const std::shared_ptr<HostSectionType> type =
        initializeCells ? mFramework.Objects().SectionType(typeKey) : nullptr;
    const int32_t key =
        database.NextKey(QStringLiteral("eln_sections"), QStringLiteral("primary_key"));
    // MAX over no rows yields null, so the first section gets position 1; otherwise the new
    // section goes one past the highest, so positions 1, 2 and 5 give 6. Deleted sections are
    // counted too, because this query does not filter them out.
    const QVariant last = database.QueryValue(
        QStringLiteral("SELECT MAX(position) FROM eln_sections WHERE collection_key = %1")
            .arg(collectionKey));
    const int32_t position = last.isNull() ? 1 : last.toInt() + 1;
    database.Execute(QStringLiteral("INSERT INTO eln_sections(primary_key, collection_key, "
                                    "section_type_key, position, name, version_created, "
                                    "version_deleted) VALUES(%1, %2, %3, %4, %5, %6, NULL)")
                         .arg(key)
                         .arg(collectionKey)
                         .arg(typeKey)
                         .arg(position)
                         .arg(database.ParameterMarker(QStringLiteral(":name")))
                         .arg(actionKey),
                     {{QStringLiteral(":name"), name}});
    if (type) {
        // Each field whose component is set creates its cell row for the new section key; fields
        // without a component are skipped.
        for (const std::shared_ptr<HostFieldDef>& field : type->Fields()) {
            if (const std::shared_ptr<IQVField> component = field->Tag()) {
                component->InitializeSectionCellData(key);
            }
        }
    }
    return key;
}

CollectionWriter::SectionTypeKey CollectionWriter::SectionTypeNamed(const QString& name) {
    Database& database = mFramework.HostDatabase();
    const Params nameParam{{QStringLiteral(":name"), name}};
    const QString marker = database.ParameterMarker(QStringLiteral(":name"));
    const auto lookup = [&]() {
        // MIN returns the lowest key when several types share the name, and null when none does.
        return database.ParameterQueryValue(
            QStringLiteral("SELECT MIN(primary_key) FROM eln_section_types WHERE name = ") + marker,
            nameParam);
    };
    QVariant found = lookup();
    if (!found.isNull()) return {found.toInt(), false};
    // Two programs that save results at once must not both make the type. On SQLite the write
    // transaction holds the notebook's write lock already; PostgreSQL lets both find none and
    // insert, so a maker locks the table against other makers (readers go on) until its
    // transaction ends, and looks again.
    if (database.GetBackend() == Backend::kPostgres) {
        database.Execute(
            QStringLiteral("LOCK TABLE eln_section_types IN SHARE ROW EXCLUSIVE MODE"));
        // Looking again under the lock finds a type that another maker inserted and committed
        // before this one obtained the lock.
        found = lookup();
        if (!found.isNull()) return {found.toInt(), false};
    }
    // The new type gets only a key and a name, and created tells the caller that it has no fields
    // yet.
    const int32_t key =
        database.NextKey(QStringLiteral("eln_section_types"), QStringLiteral("primary_key"));
    database.Execute(
        QStringLiteral("INSERT INTO eln_section_types(primary_key, name) VALUES(%1, ").arg(key) +
            marker + QLatin1Char(')'),
        nameParam);
    return {key, true};
}

}  // namespace qvsearch::host
