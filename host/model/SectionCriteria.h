#pragma once

#include <QDate>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>

namespace qvsearch::host {

// The criteria of one search-form section as the command line and the HTTP API take them
// (name, owner, created, modified, state as of a day, collection type), turned into the cells'
// own XML forms, so the cells read and check them as they read any criteria. Days are local
// days in zone; the bias stored beside each date is the one in force at the start of that day
// there (UTC = local + bias minutes).
struct SectionCriteria {
    struct Text {
        bool on = false;
        QString comparison;  // the cell's word: "contains", "is", "starts with", "ends with"
        QString target;
    };
    struct Date {
        bool on = false;
        QString comparison;  // "is", "is before", "is after"
        QDate day;
    };

    QTimeZone zone = QTimeZone::systemTimeZone();
    Text name;
    Text owner;
    Date created;
    Date modified;
    Text state;
    QDate asOf;  // the day of state; used only with state
    Text type;

    bool Any() const {
        return name.on || owner.on || created.on || modified.on || state.on || type.on;
    }

    // The cell elements for the fields of a section, appended to parent: "collectionQuery",
    // "stateQuery" and "collectionTypeQuery", each with every criterion it holds set on or off.
    void AppendCells(pugi::xml_node parent) const;
    // The cell's comparison word for a text criterion: "starts-with", "starts with" and
    // "starts" all name "starts with"; nothing for a word that is none.
    static std::optional<QString> TextComparison(const QString& word);
    // The same for a date criterion: "on", "before", "after" or the cell's words.
    static std::optional<QString> DateComparison(const QString& word);
    // The bias of zone at the start of day.
    int32_t BiasOn(const QDate& day) const;
};

}  // namespace qvsearch::host
