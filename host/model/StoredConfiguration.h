#pragma once

#include <QString>
#include <cstdint>
#include <pugixml.hpp>

#include "qvsearch/Types.h"

namespace qvsearch::host {

// What the host hands an engine or a field when it initialises it. In access mode 2 the
// component reads its stored configuration from the database itself, so nothing is handed over.
// In any other mode the component may not read the database: the host hands over the stored
// configuration text parsed, or nothing when there is none or it does not parse. The element
// handed over lives as long as this object.
class StoredConfiguration {
public:
    StoredConfiguration(int32_t accessMode, const QString& text);
    StoredConfiguration(const StoredConfiguration&) = delete;
    StoredConfiguration& operator=(const StoredConfiguration&) = delete;

    DataArg Data() const;

private:
    pugi::xml_document mDocument;
    bool mHandedOver = false;
};

}  // namespace qvsearch::host
