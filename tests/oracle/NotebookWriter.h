#pragma once

#include <cstdint>
#include <vector>

#include "oracle/Notebook.h"
#include "oracle/SearchStep.h"

namespace qvsearch::host {
class Database;
}

namespace qvsearch::oracle {

// Puts an oracle notebook into a real notebook database, keys as they are, and adds what the
// search forms need: the collection type of search forms and, for each form layout, a section
// type whose fields are the component's criteria fields. Everything goes through the host
// database object with bound values, in one transaction.
class NotebookWriter {
public:
    static constexpr int32_t kSearchFormTypeKey = 950;
    static constexpr int32_t kFirstFormSectionTypeKey = 901;

    // Field positions of a form section type; the unannotated and domain fields follow when the
    // layout has them.
    enum FieldPosition : int32_t {
        kJoinField = 1,
        kFirstCollectionField = 2,
        kSecondCollectionField = 3,
        kStateField = 4,
        kTypeField = 5,
        kUnannotatedField = 6,
        kDomainField = 7,
    };

    static int32_t FormSectionTypeKey(int32_t layout) { return kFirstFormSectionTypeKey + layout; }
    static int32_t FieldKey(int32_t layout, int32_t position) {
        return 910 + 10 * layout + position;
    }

    explicit NotebookWriter(host::Database& database) : mDatabase(database) {}

    void Write(const Notebook& notebook, const std::vector<FormLayout>& layouts);

private:
    void Insert(const QString& table, const QStringList& columns, const QVariantList& values);
    void WriteFormTypes(const std::vector<FormLayout>& layouts);

    host::Database& mDatabase;
};

}  // namespace qvsearch::oracle
