#pragma once

#include <QJsonObject>
#include <QString>
#include <QTimeZone>
#include <optional>

#include "host/model/SearchFormBuilder.h"
#include "host/model/SectionCriteria.h"
#include "qvsearch/Types.h"

namespace qvsearch::host {

// The criteria of a search request's section in JSON, the same criteria the command line's
// options give (CriteriaOptions), read into the same SectionCriteria:
//   {"name": {"comparison": "contains", "value": "buffer"}, "owner": {...},
//    "created": {"comparison": "is after", "day": "2024-01-01"}, "modified": {...},
//    "state": {"comparison": "is", "value": "Approved", "asOf": "2024-06-30"},
//    "type": {...}}  or  {"unannotated": true}
// Everything unknown or malformed is a 400 ApiError that names it.
class CriteriaJson {
public:
    struct Section {
        SectionCriteria criteria;  // days local to the request's zone
        bool unannotated = false;
    };

    // A state criterion without asOf is as of today in zone.
    static Section Read(const QJsonObject& section, const QTimeZone& zone);
    // The zone of "timeZone" ("Europe/Berlin", "+01:00"); UTC when absent.
    static QTimeZone Zone(const std::optional<QString>& text);
    // The join type of a name of the command line ("refine-collection", ...); replace when absent.
    static JoinTypeEnum Join(const std::optional<QString>& name);
    // "collection" or "section"; collection when absent.
    static SearchFormBuilder::Level Level(const std::optional<QString>& name);
};

}  // namespace qvsearch::host
