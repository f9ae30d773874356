#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "qvsearch/Types.h"

namespace qvsearch {

/// @file
/// The words of the criteria as the cells store them, the controls list them and the command line
/// and the benchmarks write them: one spelling for every side. A host that writes criteria XML
/// (a "...Comparison" attribute) uses exactly these.

// How a name is compared with its target.
/// The name holds the target anywhere (LIKE '%target%').
inline constexpr QLatin1String kComparisonContains("contains");
/// The name is the target (folded to lower case on both sides); for a date: the same local day.
inline constexpr QLatin1String kComparisonIs("is");
/// The name begins with the target.
inline constexpr QLatin1String kComparisonStartsWith("starts with");
/// The name ends with the target.
inline constexpr QLatin1String kComparisonEndsWith("ends with");
// How a date is compared with its target day ("is" as above).
/// Before the start of the target's local day.
inline constexpr QLatin1String kComparisonIsBefore("is before");
/// From the start of the local day after the target's.
inline constexpr QLatin1String kComparisonIsAfter("is after");

/// The name comparisons in the order the controls list them.
inline constexpr std::array kNameComparisons{kComparisonContains, kComparisonIs,
                                             kComparisonStartsWith, kComparisonEndsWith};
/// The date comparisons in the order the controls list them.
inline constexpr std::array kDateComparisons{kComparisonIs, kComparisonIsBefore,
                                             kComparisonIsAfter};

/// The name of each join type, indexed by JoinTypeEnum (the command line's --join words).
inline constexpr std::array kJoinTypeNames{
    QLatin1String("replace"),         QLatin1String("refine-collection"),
    QLatin1String("refine-section"),  QLatin1String("exclude-collection"),
    QLatin1String("exclude-section"), QLatin1String("add"),
    QLatin1String("remove")};

/// The name of a join type; joinType must be one of JoinTypeEnum.
inline QLatin1String JoinTypeName(JoinTypeEnum joinType) {
    return kJoinTypeNames.at(static_cast<size_t>(joinType));
}

/// The join type a name stands for; none for any other text (compared exactly).
inline std::optional<JoinTypeEnum> JoinTypeOfName(const QString& name) {
    for (size_t i = 0; i < kJoinTypeNames.size(); ++i) {
        if (name == kJoinTypeNames[i]) return static_cast<JoinTypeEnum>(i);
    }
    return std::nullopt;
}

/// The words as a list, for a control's drop-down list.
template <size_t N>
QStringList WordList(const std::array<QLatin1String, N>& words) {
    QStringList list;
    for (const QLatin1String word : words) list << QString(word);
    return list;
}

}  // namespace qvsearch
