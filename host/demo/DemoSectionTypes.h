#pragma once

#include <cstdint>
#include <vector>

namespace qvsearch::host {

// The section types of a demo notebook and their columns (fields): five kinds of notebook
// content, the search form and the unannotated search form, whose columns are component fields.
struct DemoSectionTypes {
    struct Field {
        const char* name;
        const char* fieldType;
        const char* className;  // the component class, without the library name; nullptr: a plain
                                // content field
    };
    struct Type {
        const char* name;
        std::vector<Field> fields;  // in column order
    };

    // Section type keys are positions in All(), from 1.
    static constexpr int32_t kContentTypes = 5;  // the first five hold notebook content
    static constexpr int32_t kSearchForm = 6;
    static constexpr int32_t kUnannotatedSearch = 7;

    static const std::vector<Type>& All();
};

}  // namespace qvsearch::host
