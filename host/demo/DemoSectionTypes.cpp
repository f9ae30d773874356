#include "host/demo/DemoSectionTypes.h"

namespace qvsearch::host {

const std::vector<DemoSectionTypes::Type>& DemoSectionTypes::All() {
    static const std::vector<Type> types{
        {"Text", {{"Body", "Rich Text", nullptr}}},
        {"Table", {{"Table", "Table", nullptr}}},
        {"Image", {{"Image", "Image", nullptr}, {"Caption", "Text", nullptr}}},
        {"Chemical Structure", {{"Structure", "Molfile", nullptr}}},
        {"File Attachment", {{"File", "Attachment", nullptr}}},
        // The join type comes first: the engine reads it from the first section's fields.
        {"Search Form",
         {{"Join Type", "Search Criterion", "QVSearchEngine9.JoinTypeField"},
          {"Collection", "Search Criterion", "QVSearchEngine9.CollectionQueryFactory"},
          {"State", "Search Criterion", "QVSearchEngine9.StateQueryField"},
          {"Collection Type", "Search Criterion", "QVSearchEngine9.CollectionTypeField"},
          {"Lab Collections", "Search Criterion", "QVSearchEngine9.CTypeDomainField"}}},
        // The unannotated criterion has no switch: a column of it restricts every section of
        // its type, so it gets a section type of its own.
        {"Unannotated Search",
         {{"Join Type", "Search Criterion", "QVSearchEngine9.JoinTypeField"},
          {"Unannotated", "Search Criterion", "QVSearchEngine9.UnannotatedQueryField"},
          {"Lab Collections", "Search Criterion", "QVSearchEngine9.CTypeDomainField"}}},
    };
    return types;
}

}  // namespace qvsearch::host
