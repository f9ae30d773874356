#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <pugixml.hpp>

#include "host/model/SectionCriteria.h"
#include "qvsearch/Types.h"

namespace qvsearch::host {

// The criteria of one search-form section given as options of "qvsearch search":
//   --name contains:buffer   --owner "is:O'Brien"   --created after:2023-01-01
//   --modified before:2024-06-30   --state is:Approved --as-of 2024-06-30
//   --type is:Experiment   --unannotated   --tz Europe/Berlin
// Dates are local days in the zone of --tz (default: this machine's zone); the bias stored
// beside each date is the one in force on that day there. The options are turned into the
// cells' own XML forms, so the cells read and check them as they read any criteria.
class CriteriaOptions {
public:
    static void AddTo(QCommandLineParser& parser);

    // Reads the options; raises CliUsageError for a malformed one.
    explicit CriteriaOptions(const QCommandLineParser& parser);

    // Whether any criterion option was given (--unannotated included).
    bool Any() const { return mAny; }
    bool Unannotated() const { return mUnannotated; }

    // The cell elements for the fields of a section, appended to parent: "collectionQuery",
    // "stateQuery" and "collectionTypeQuery", each with every criterion it holds set on or off.
    void AppendCells(pugi::xml_node parent) const { mCriteria.AppendCells(parent, mZone); }

    // The time zone of the days given (--tz, default: this machine's zone).
    const QTimeZone& Zone() const { return mZone; }

    // The join type of --join (a number 0 to 6 or its name), if given.
    static std::optional<JoinTypeEnum> JoinType(const QCommandLineParser& parser);
    static QString JoinTypeNames();

private:
    static std::optional<SectionCriteria::Text> ReadText(const QCommandLineParser& parser,
                                                         const QString& option,
                                                         const QString& defaultComparison);
    static std::optional<SectionCriteria::Date> ReadDate(const QCommandLineParser& parser,
                                                         const QString& option);

    QTimeZone mZone;
    bool mAny = false;
    bool mUnannotated = false;
    SectionCriteria mCriteria;
};

}  // namespace qvsearch::host
