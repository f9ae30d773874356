/*
 * Turns the JSON of a section's criteria into SectionCriteria, refusing anything unexpected with a
 * 400. Read checks the section against its seven allowed members and fills each criterion through
 * TextCriterion or DateCriterion. These share Member for the object check and ApiJson for member
 * checks, and each defaults its comparison to kComparisonIs. Zone, Join and Level turn optional
 * request texts into a time zone, a join type and a search level. Each has a default when the text
 * is absent and names the bad text in its error.
 */
#include "host/server/CriteriaJson.h"

#include <QDateTime>

#include "host/server/ApiError.h"
#include "host/server/ApiJson.h"
#include "qvsearch/CriteriaWords.h"

namespace qvsearch::host {

namespace {

QJsonObject Member(const QJsonObject& section, const QString& name) {
    const QJsonValue value = section.value(name);
    if (!value.isObject()) {
        throw ApiError::BadRequest(
            QStringLiteral("the criterion \"%1\" must be an object").arg(name));
    }
    return value.toObject();
}

QDate Day(const QJsonObject& criterion, const QString& name, const QString& member) {
    // A limit of 10 fits exactly YYYY-MM-DD; a longer text fails as too long before any date
    // parsing.
    const std::optional<QString> text = ApiJson::Text(criterion, member, 10);
    // An absent member becomes an invalid date, so a missing day and a malformed one give the same
    // error.
    const QDate day = text ? QDate::fromString(*text, Qt::ISODate) : QDate();
    if (!day.isValid()) {
        throw ApiError::BadRequest(
            QStringLiteral("the criterion \"%1\" wants \"%2\" as a day YYYY-MM-DD")
                .arg(name, member));
    }
    return day;
}

std::optional<SectionCriteria::Text> TextCriterion(const QJsonObject& section, const QString& name,
                                                   const QStringList& extra = {}) {
    if (!section.contains(name)) return std::nullopt;
    const QJsonObject object = Member(section, name);
    // extra lets a caller allow more members; state passes asOf.
    ApiJson::OnlyMembers(object,
                         QStringList{QStringLiteral("comparison"), QStringLiteral("value")} + extra,
                         QStringLiteral("the criterion \"%1\"").arg(name));
    // The comparison word is capped at 40 characters and, when absent, defaults to kComparisonIs.
    const QString word =
        ApiJson::Text(object, QStringLiteral("comparison"), 40).value_or(QString(kComparisonIs));
    const std::optional<QString> comparison = SectionCriteria::TextComparison(word);
    if (!comparison) {
        throw ApiError::BadRequest(QStringLiteral("the criterion \"%1\" compares with contains, "
                                                  "is, starts with or ends with, not \"%2\"")
                                       .arg(name, word));
    }
    const std::optional<QString> value = ApiJson::Text(object, QStringLiteral("value"), 255);
    // An empty value is refused the same as a missing one; Text caps it at 255 characters.
    if (!value || value->isEmpty()) {
        throw ApiError::BadRequest(
            QStringLiteral("the criterion \"%1\" wants a \"value\" to compare with").arg(name));
    }
    return SectionCriteria::Text{*comparison, *value};
}

std::optional<SectionCriteria::Date> DateCriterion(const QJsonObject& section,
                                                   const QString& name) {
    if (!section.contains(name)) return std::nullopt;
    const QJsonObject object = Member(section, name);
    ApiJson::OnlyMembers(object, {QStringLiteral("comparison"), QStringLiteral("day")},
                         QStringLiteral("the criterion \"%1\"").arg(name));
    const QString word =
        ApiJson::Text(object, QStringLiteral("comparison"), 40).value_or(QString(kComparisonIs));
    const std::optional<QString> comparison = SectionCriteria::DateComparison(word);
    if (!comparison) {
        throw ApiError::BadRequest(
            QStringLiteral("the criterion \"%1\" compares with is, is before or is after, not "
                           "\"%2\"")
                .arg(name, word));
    }
    // The day has no default: it must be given.
    return SectionCriteria::Date{*comparison, Day(object, name, QStringLiteral("day"))};
}

}  // namespace

CriteriaJson::Section CriteriaJson::Read(const QJsonObject& section, const QTimeZone& zone) {
    ApiJson::OnlyMembers(
        section,
        {QStringLiteral("name"), QStringLiteral("owner"), QStringLiteral("created"),
         QStringLiteral("modified"), QStringLiteral("state"), QStringLiteral("type"),
         QStringLiteral("unannotated")},
        QStringLiteral("a section's criteria"));
    Section read;
    SectionCriteria& c = read.criteria;
    c.name = TextCriterion(section, QStringLiteral("name"));
    c.owner = TextCriterion(section, QStringLiteral("owner"));
    c.created = DateCriterion(section, QStringLiteral("created"));
    c.modified = DateCriterion(section, QStringLiteral("modified"));
    // State is checked as a text criterion that also allows asOf; the object is then read again to
    // get its asOf day.
    if (const std::optional<SectionCriteria::Text> state =
            TextCriterion(section, QStringLiteral("state"), {QStringLiteral("asOf")})) {
        const QJsonObject object = Member(section, QStringLiteral("state"));
        c.state = SectionCriteria::State{
            *state, object.contains(QStringLiteral("asOf"))
                        ? Day(object, QStringLiteral("state"), QStringLiteral("asOf"))
                        : QDateTime::currentDateTimeUtc().toTimeZone(zone).date()};
    }
    c.type = TextCriterion(section, QStringLiteral("type"));
    if (section.contains(QStringLiteral("unannotated"))) {
        if (!section.value(QStringLiteral("unannotated")).isBool()) {
            throw ApiError::BadRequest(QStringLiteral("\"unannotated\" must be true or false"));
        }
        read.unannotated = section.value(QStringLiteral("unannotated")).toBool();
    }
    // unannotated excludes every other criterion in the same section.
    if (read.unannotated && c.Any()) {
        throw ApiError::BadRequest(
            QStringLiteral("\"unannotated\" is a search of its own; combine it with other "
                           "criteria through the session (run one, then the other with the join "
                           "refine-collection)"));
    }
    // A section must ask for something: an empty object, or one holding only "unannotated": false,
    // is refused.
    if (!read.unannotated && !c.Any()) {
        throw ApiError::BadRequest(QStringLiteral("a section gives no criteria"));
    }
    return read;
}

QTimeZone CriteriaJson::Zone(const std::optional<QString>& text) {
    // With no timeZone given, dates are read in UTC.
    if (!text) return QTimeZone::utc();
    const std::optional<QTimeZone> zone = SectionCriteria::ZoneOf(*text);
    if (!zone) {
        throw ApiError::BadRequest(
            QStringLiteral("\"timeZone\" wants a zone such as Europe/Berlin or an offset such as "
                           "+01:00, not \"%1\"")
                .arg(text->left(100)));
    }
    return *zone;
}

JoinTypeEnum CriteriaJson::Join(const std::optional<QString>& name) {
    if (!name) return kJoinTypeReplace;
    // Surrounding spaces and letter case are ignored before the lookup.
    if (const std::optional<JoinTypeEnum> join = JoinTypeOfName(name->trimmed().toLower())) {
        return *join;
    }
    throw ApiError::BadRequest(
        QStringLiteral("there is no join type \"%1\" (the join types are "
                       "%2)")
            .arg(name->left(100), WordList(kJoinTypeNames).join(QStringLiteral(", "))));
}

SearchFormBuilder::Level CriteriaJson::Level(const std::optional<QString>& name) {
    // Unlike Join, the level is matched exactly, with no trimming or case folding.
    if (!name || *name == QLatin1String("collection")) {
        return SearchFormBuilder::Level::kCollections;
    }
    if (*name == QLatin1String("section")) return SearchFormBuilder::Level::kSections;
    throw ApiError::BadRequest(
        QStringLiteral("\"level\" is collection or section, not \"%1\"").arg(name->left(100)));
}

}  // namespace qvsearch::host
