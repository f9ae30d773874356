#pragma once

#include <QDate>
#include <QJsonObject>
#include <QTimeZone>

#include "host/model/query/SearchCriteria.h"

namespace qvsearch::host {

// The criteria of a search form as JSON, the "criteria" member of the API's search request:
//
//   {"sections": [{"name":     {"comparison": "contains", "value": "buffer"},
//                  "owner":    {"comparison": "is", "value": "O'Brien"},
//                  "created":  {"comparison": "is after", "day": "2024-01-01"},
//                  "modified": {"comparison": "is before", "day": "2024-06-30"},
//                  "state":    {"comparison": "is", "value": "Approved", "asOf": "2024-06-30"},
//                  "type":     {"comparison": "starts with", "value": "Ass"}},
//                 ...]}
//   {"sections": [{"unannotated": true}]}
//
// Each section's criteria are ANDed and the sections ORed, as a form's are. Comparisons are the
// cells' own words (include/qvsearch/CriteriaWords.h); a missing comparison is "contains" for a
// name and "is" for everything else; a state without "asOf" is as of today. Days are local
// YYYY-MM-DD in the zone given. The unannotated search stands alone in its one section.
class CriteriaJson {
public:
    // The longest text a criterion stores.
    static constexpr qsizetype kMaxTextLength = 255;

    // Reads criteria; raises CriteriaJsonError naming the first member that is wrong. today is
    // the as-of day of a state without one (an invalid date: today in zone).
    [[nodiscard]] static SearchCriteria Read(const QJsonObject& criteria, const QTimeZone& zone,
                                             const QDate& today = QDate());

    // The JSON of criteria, as Read takes it back (every comparison written out).
    [[nodiscard]] static QJsonObject Write(const SearchCriteria& criteria);
};

}  // namespace qvsearch::host
