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
         {{"Join Type", "Search Criterion", "JoinTypeField"},
          {"Collection", "Search Criterion", "CollectionQueryFactory"},
          {"State", "Search Criterion", "StateQueryField"},
          {"Collection Type", "Search Criterion", "CollectionTypeField"},
          {"Lab Collections", "Search Criterion", "CTypeDomainField"}}},
        // The unannotated criterion has no switch: a column of it restricts every section of
        // its type, so it gets a section type of its own.
        {"Unannotated Search",
         {{"Join Type", "Search Criterion", "JoinTypeField"},
          {"Unannotated", "Search Criterion", "UnannotatedQueryField"},
          {"Lab Collections", "Search Criterion", "CTypeDomainField"}}},
    };
    return types;
}

}  // namespace qvsearch::host
