#pragma once

#include <QDate>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>

namespace qvsearch::host {

// The criteria of one section of a collection or section search, as the command line's options
// and the one-line query give them: each criterion is absent (off) or holds the cell's own
// comparison word (include/qvsearch/CriteriaWords.h) and its target. They become the cells' XML
// forms, which the cells read and check as they read any criteria.
//
// Days are local calendar days in a zone given when the cells are written: the bias stored
// beside each day is the one in force at the start of that day there (UTC = local + bias).
struct SectionCriteria {
    struct Text {
        QString comparison;  // "contains", "is", "starts with", "ends with"
        QString target;
        bool operator==(const Text&) const = default;
    };
    struct Date {
        QString comparison;  // "is", "is before", "is after"
        QDate day;           // local
        bool operator==(const Date&) const = default;
    };
    struct State {
        Text name;
        QDate asOf;  // the state at the end of this local day
        bool operator==(const State&) const = default;
    };

    std::optional<Text> name;
    std::optional<Text> owner;  // the owner's last name
    std::optional<Date> created;
    std::optional<Date> modified;
    std::optional<State> state;
    std::optional<Text> type;  // the collection type's name

    bool operator==(const SectionCriteria&) const = default;

    // Whether any criterion is on.
    bool Any() const;

    // The cell elements of a section, appended to parent: "collectionQuery", "stateQuery" and
    // "collectionTypeQuery", each with every criterion it holds switched on or off. Days are
    // local to zone.
    void AppendCells(pugi::xml_node parent, const QTimeZone& zone) const;

    // The cell's comparison word for a text criterion: "starts-with", "starts with" and
    // "starts" all name "starts with"; nothing for a word that is none.
    static std::optional<QString> TextComparison(const QString& word);
    // The same for a day: "on", "before", "after" or the cell's own words.
    static std::optional<QString> DateComparison(const QString& word);
    // A zone by name ("Europe/Berlin") or as a fixed offset east of UTC ("+01:00", "-0500");
    // nothing for any other text.
    static std::optional<QTimeZone> ZoneOf(const QString& text);

    // UTC = local + bias minutes, at the start of day in zone.
    static int32_t BiasOn(const QDate& day, const QTimeZone& zone);
};

}  // namespace qvsearch::host
