#pragma once

#include <memory>
#include <vector>

#include "host/model/HostCommandBuilder.h"

namespace qvsearch::test {

// The host's command builder, noting the objects it was asked to save.
class TestCommandBuilder : public host::HostCommandBuilder {
public:
    // In the order they were appended, also when appending failed.
    std::vector<std::shared_ptr<IQVObject>> savedObjects;

    void AppendSaveCommand(std::shared_ptr<IQVObject> object,
                           pugi::xml_document& commands) override {
        savedObjects.push_back(object);
        HostCommandBuilder::AppendSaveCommand(std::move(object), commands);
    }
};

}  // namespace qvsearch::test
