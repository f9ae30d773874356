/*
 * Stands in for the host's collection creation. CreateCollection writes a collection row and one
 * section row inside a single write transaction, records the call's arguments in created, and
 * returns small in-memory collection and section objects built from the new keys. Those objects
 * hold fixed values only: keys, the name and the single section, with no section type and no
 * cells.
 */
#include "TestCollectionCreator.h"

#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVFramework.h"

namespace qvsearch::test {

namespace {

// Section handed back to the caller; it answers only its key and its collection's key and has no
// section type or cells.
class CreatedSection : public IQVSection {
public:
    CreatedSection(int32_t key, int32_t collectionKey) : mKey(key), mCollectionKey(collectionKey) {}
    QString TypeName() const override { return QStringLiteral("CreatedSection"); }
    int32_t Key() const override { return mKey; }
    int32_t CollectionKey() const override { return mCollectionKey; }
    std::shared_ptr<IQVSectionType> SectionType() override { return nullptr; }
    std::shared_ptr<IQVHostSectionCell> Cell(const std::shared_ptr<IQVFieldDef>&) override {
        return nullptr;
    }

private:
    const int32_t mKey;
    const int32_t mCollectionKey;
};

// Collection with exactly one section, at position 1; any other position gives null, and each call
// returns the same section built in the constructor.
class CreatedCollection : public IQVCollection {
public:
    CreatedCollection(int32_t key, QString name, int32_t sectionKey)
        : mKey(key),
          mName(std::move(name)),
          mSection(std::make_shared<CreatedSection>(sectionKey, key)) {}
    QString TypeName() const override { return QStringLiteral("CreatedCollection"); }
    int32_t Key() const override { return mKey; }
    QString Name() const override { return mName; }
    int32_t SectionCount() const override { return 1; }
    std::shared_ptr<IQVSection> Section(int32_t position) override {
        return position == 1 ? mSection : nullptr;
    }

private:
    const int32_t mKey;
    const QString mName;
    const std::shared_ptr<CreatedSection> mSection;
};

}  // namespace

std::shared_ptr<IQVCollection> TestCollectionCreator::CreateCollection(
    std::shared_ptr<IQVUnknown> target, std::shared_ptr<IQVCollectionType> type,
    const QString& name, int32_t position, bool select, const QVariant& creationValue,
    const QVariant& /*element*/) {
    // Without a type there is no collection_type_key for the row, so this throws before anything
    // is written.
    if (!type) throw Error::MissingObject(QStringLiteral("TestCollectionCreator"));
    // Both inserts run in one write transaction, which is committed only after both statements
    // have run.
    host::WriteTransaction transaction(*mDatabase);
    // The new collection's key is the next value of section_set_key, the column that identifies
    // the collection row.
    const int32_t collectionKey =
        mDatabase->NextKey(QStringLiteral("eln_collections"), QStringLiteral("section_set_key"));
    // The owner key is always 20, and the name goes in as the SQL literal that SqlLiteral returns.
    mDatabase->Execute(
        QStringLiteral("INSERT INTO eln_collections(section_set_key, "
                       "collection_type_key, name, owner_key) VALUES (%1, %2, %3, 20)")
            .arg(collectionKey)
            .arg(type->Key())
            .arg(mDatabase->SqlLiteral(name, false)));
    const int32_t sectionKey =
        mDatabase->NextKey(QStringLiteral("eln_sections"), QStringLiteral("primary_key"));
    // The one section has type key 1, position 1 and the name Results, and it was created in
    // version 1; a NULL version_deleted is what makes it live.
    mDatabase->Execute(QStringLiteral("INSERT INTO eln_sections(primary_key, collection_key, "
                                      "section_type_key, position, name, version_created, "
                                      "version_deleted) VALUES (%1, %2, 1, 1, 'Results', 1, NULL)")
                           .arg(sectionKey)
                           .arg(collectionKey));
    transaction.Commit();
    // The call is recorded only after the commit, so a creation that throws leaves created
    // unchanged; target is moved here and must not be used afterwards.
    created.push_back({collectionKey, sectionKey, type->Name(), name, position, select,
                       creationValue, std::move(target)});
    // The returned collection is built from the keys just written, not read back from the
    // database.
    return std::make_shared<CreatedCollection>(collectionKey, name, sectionKey);
}

}  // namespace qvsearch::test
