#include "host/model/SectionCriteria.h"

#include <QDateTime>

#include "qvsearch/CriteriaWords.h"

namespace qvsearch::host {

namespace {

const char* Bool(bool value) { return value ? "true" : "false"; }

QString DayText(const QDate& day) {
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")
                         : QString();
}

}  // namespace

// "starts-with", "starts with" and "starts" all name the cell's "starts with".
std::optional<QString> SectionCriteria::TextComparison(const QString& word) {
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

int32_t SectionCriteria::BiasOn(const QDate& day) const {
    const QDateTime start(day, QTime(0, 0), zone);
    return -zone.offsetFromUtc(start) / 60;
}

void SectionCriteria::AppendCells(pugi::xml_node parent) const {
    const auto text = [](const QString& value) { return value.toStdString(); };
    pugi::xml_node query = parent.append_child("collectionQuery");
    query.append_attribute("isNameSearch") = Bool(name.on);
    if (name.on) {
        query.append_attribute("nameComparison") = text(name.comparison).c_str();
        query.append_attribute("nameTarget") = text(name.target).c_str();
    }
    query.append_attribute("isOwnersNameSearch") = Bool(owner.on);
    if (owner.on) {
        query.append_attribute("OwnersNameComparison") = text(owner.comparison).c_str();
        query.append_attribute("OwnersNameTarget") = text(owner.target).c_str();
    }
    const auto appendDate = [&](const Date& date, const char* isSearch, const char* comparison,
                                const char* target, const char* bias) {
        query.append_attribute(isSearch) = Bool(date.on);
        if (!date.on) return;
        query.append_attribute(comparison) = text(date.comparison).c_str();
        query.append_attribute(target) = text(DayText(date.day)).c_str();
        query.append_attribute(bias) = BiasOn(date.day);
    };
    appendDate(created, "isCreationDateSearch", "creationDateComparison", "creationDateTarget",
               "creationTimeZoneBias");
    appendDate(modified, "isModifiedDateSearch", "modifiedDateComparison", "modifiedDateTarget",
               "modifiedTimeZoneBias");

    pugi::xml_node stateCell = parent.append_child("stateQuery");
    stateCell.append_attribute("isSearch") = Bool(state.on);
    if (state.on) {
        stateCell.append_attribute("nameComparison") = text(state.comparison).c_str();
        stateCell.append_attribute("targetName") = text(state.target).c_str();
        stateCell.append_attribute("targetDate") = text(DayText(asOf)).c_str();
        stateCell.append_attribute("timeZoneBias") = BiasOn(asOf);
    }

    pugi::xml_node typeCell = parent.append_child("collectionTypeQuery");
    typeCell.append_attribute("isSearch") = Bool(type.on);
    if (type.on) {
        typeCell.append_attribute("nameComparison") = text(type.comparison).c_str();
        typeCell.append_attribute("targetName") = text(type.target).c_str();
    }
}

}  // namespace qvsearch::host
