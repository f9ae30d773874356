#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

namespace qvsearch::host {

class Framework;

// Writes new collections and sections for the current user. Every call must run inside an
// ActionScope whose action is given (its key becomes the version that created the rows).
class CollectionWriter {
public:
    // framework is borrowed and must outlive the writer.
    explicit CollectionWriter(Framework& framework) : mFramework(framework) {}

    // The key the next collection gets.
    int32_t NextCollectionKey();
    // Inserts the collection key (from NextCollectionKey) of type typeKey called name, owned by
    // owner (a collection key; null for the current user's owner collection) and granted to
    // the current user. Raises Error when there is no owner.
    void InsertCollection(int32_t key, int32_t typeKey, const QString& name,
                          const QVariant& owner = QVariant());
    // Inserts a section of typeKey called name at the end of collectionKey, created by action
    // actionKey. With initializeCells, every field of the type with a component initialises
    // its row (the default criteria). Returns the new section's key.
    int32_t InsertSection(int32_t collectionKey, int32_t typeKey, const QString& name,
                          int32_t actionKey, bool initializeCells);

    struct SectionTypeKey {
        int32_t key = 0;
        bool created = false;  // made now: it has no fields yet
    };
    // The section type called name (the lowest key when several are); made, without fields,
    // when there is none.
    SectionTypeKey SectionTypeNamed(const QString& name);

private:
    Framework& mFramework;
};

}  // namespace qvsearch::host
