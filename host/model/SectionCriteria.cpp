/*
 * Turns user-given comparison words and zone texts into the forms a section's cells accept, and
 * writes a SectionCriteria as the cells' XML. AppendCells appends three elements under the parent.
 * It writes an is-search flag for every criterion, whether on or off, and adds the comparison and
 * target only for those that are on. Date criteria carry the day as text with a midnight time,
 * plus a bias in minutes from BiasOn for the zone passed in, so the same criteria written with two
 * zones differ only in their bias attributes.
 */
#include "host/model/SectionCriteria.h"

#include <QDateTime>
#include <QRegularExpression>
#include <string>

#include "qvsearch/CriteriaWords.h"

namespace qvsearch::host {

namespace {

// Boolean attributes are written as the words true and false rather than as numbers.
const char* Bool(bool value) { return value ? "true" : "false"; }

// Formats a day as yyyy-MM-dd followed by a literal midnight time; an invalid day gives an empty
// string, so the attribute is still written but holds nothing.
std::string DayText(const QDate& day) {
    return day.isValid()
               ? (day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"))
                     .toStdString()
               : std::string();
}

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

// "starts-with", "starts with" and "starts" all name the cell's "starts with".
std::optional<QString> SectionCriteria::TextComparison(const QString& word) {
    // Trimming, lowering and turning hyphens into spaces, in that order, turns " Starts-With" into
    // "starts with" before any comparison, so every spelling is matched against one form.
    const QString w = word.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
    if (w == kComparisonContains) return QString(kComparisonContains);
    if (w == kComparisonIs) return QString(kComparisonIs);
    if (w == kComparisonStartsWith || w == QLatin1String("starts")) {
        return QString(kComparisonStartsWith);
    }
    if (w == kComparisonEndsWith || w == QLatin1String("ends")) return QString(kComparisonEndsWith);
    return std::nullopt;
}

std::optional<QString> SectionCriteria::DateComparison(const QString& word) {
    const QString w = word.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
    if (w == kComparisonIs || w == QLatin1String("on")) return QString(kComparisonIs);
    if (w == QLatin1String("before") || w == kComparisonIsBefore) {
        return QString(kComparisonIsBefore);
    }
    if (w == QLatin1String("after") || w == kComparisonIsAfter) return QString(kComparisonIsAfter);
    return std::nullopt;
}

std::optional<QTimeZone> SectionCriteria::ZoneOf(const QString& text) {
    // "+01:00", "-05:00", "+0530": a fixed offset east of UTC.
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d\\d):?(\\d\\d)$"));
    const QRegularExpressionMatch match = offset.match(text.trimmed());
    if (match.hasMatch()) {
        // Hours and minutes both become seconds: "+0530" gives (5 * 60 + 30) * 60 = 19800, and the
        // minus sign of "-05:00" turns 18000 into -18000.
        const int seconds = (match.captured(2).toInt() * 60 + match.captured(3).toInt()) * 60;
        return QTimeZone(match.captured(1) == QLatin1String("-") ? -seconds : seconds);
    }
    // Text that is not an offset with two-digit hours, such as "+5:30", falls through to a lookup
    // as a zone identifier and gives nothing unless Qt accepts it as one.
    const QTimeZone zone(text.trimmed().toUtf8());
    if (!zone.isValid()) return std::nullopt;
    return zone;
}

bool SectionCriteria::Any() const { return name || owner || created || modified || state || type; }

int32_t SectionCriteria::BiasOn(const QDate& day, const QTimeZone& zone) {
    // Takes the offset at local midnight of the day, so a day on which daylight saving starts or
    // ends uses the offset in force at its start; the sign is flipped and seconds become minutes,
    // so +7200 east of UTC gives a bias of -120.
    const QDateTime start(day, QTime(0, 0), zone);
    return -zone.offsetFromUtc(start) / 60;
}

void SectionCriteria::AppendCells(pugi::xml_node parent, const QTimeZone& zone) const {
    pugi::xml_node query = parent.append_child("collectionQuery");
    query.append_attribute("isNameSearch") = Bool(name.has_value());
    if (name) {
        query.append_attribute("nameComparison") = Utf8(name->comparison).c_str();
        query.append_attribute("nameTarget") = Utf8(name->target).c_str();
    }
    query.append_attribute("isOwnersNameSearch") = Bool(owner.has_value());
    if (owner) {
        query.append_attribute("OwnersNameComparison") = Utf8(owner->comparison).c_str();
        query.append_attribute("OwnersNameTarget") = Utf8(owner->target).c_str();
    }
    const auto appendDate = [&](const std::optional<Date>& date, const char* isSearch,
                                const char* comparison, const char* target, const char* bias) {
        query.append_attribute(isSearch) = Bool(date.has_value());
        if (!date) return;
        query.append_attribute(comparison) = Utf8(date->comparison).c_str();
        query.append_attribute(target) = DayText(date->day).c_str();
        query.append_attribute(bias) = BiasOn(date->day, zone);
    };
    appendDate(created, "isCreationDateSearch", "creationDateComparison", "creationDateTarget",
               "creationTimeZoneBias");
    appendDate(modified, "isModifiedDateSearch", "modifiedDateComparison", "modifiedDateTarget",
               "modifiedTimeZoneBias");

    pugi::xml_node stateQuery = parent.append_child("stateQuery");
    stateQuery.append_attribute("isSearch") = Bool(state.has_value());
    if (state) {
        stateQuery.append_attribute("nameComparison") = Utf8(state->name.comparison).c_str();
        stateQuery.append_attribute("targetName") = Utf8(state->name.target).c_str();
        stateQuery.append_attribute("targetDate") = DayText(state->asOf).c_str();
        stateQuery.append_attribute("timeZoneBias") = BiasOn(state->asOf, zone);
    }

    pugi::xml_node typeQuery = parent.append_child("collectionTypeQuery");
    typeQuery.append_attribute("isSearch") = Bool(type.has_value());
    if (type) {
        typeQuery.append_attribute("nameComparison") = Utf8(type->comparison).c_str();
        typeQuery.append_attribute("targetName") = Utf8(type->target).c_str();
    }
}

}  // namespace qvsearch::host
