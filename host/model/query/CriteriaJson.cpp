/*
 * Converts search criteria between their JSON form and SearchCriteria, refusing bad input with a
 * CriteriaJsonError that names the member by its path, such as criteria.sections[1].name.value.
 * Read walks the top object and then each section object through JsonReader, which checks member
 * names, types, word lists and lengths. ReadText, ReadDate and ReadState then build each criterion
 * with its default comparison. Write produces the reverse form and always writes the comparison,
 * so defaults do not matter when the result is read again.
 */
#include "host/model/query/CriteriaJson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <algorithm>

#include "host/model/query/CriteriaJsonError.h"
#include "host/model/query/OneLineQuery.h"
#include "qvsearch/CriteriaWords.h"

namespace qvsearch::host {

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// The members a section object may have; unannotated is listed here but read apart from the
// criteria.
const QStringList& Members() {
    static const QStringList members = {QStringLiteral("name"),       QStringLiteral("owner"),
                                        QStringLiteral("created"),    QStringLiteral("modified"),
                                        QStringLiteral("state"),      QStringLiteral("type"),
                                        QStringLiteral("unannotated")};
    return members;
}

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Reads the members of one JSON object, each named by its path in messages.
class JsonReader {
public:
    JsonReader(const QJsonObject& object, QString path) : mObject(object), mPath(std::move(path)) {}

    // Paths nest by appending with a dot, so a reader made by Object for name inside sections[0]
    // reports criteria.sections[0].name.
    QString Path(const QString& member) const { return mPath + QLatin1Char('.') + member; }

    void OnlyMembers(const QStringList& allowed) const {
        for (auto it = mObject.begin(); it != mObject.end(); ++it) {
            // Every unknown key is refused rather than ignored, and the message lists the allowed
            // members joined by commas.
            if (!allowed.contains(it.key())) {
                throw CriteriaJsonError(Path(it.key()),
                                        QStringLiteral("is not a member here (the members are %1)")
                                            .arg(allowed.join(QStringLiteral(", "))));
            }
        }
    }

    // A string member: absent gives fallback, anything but a string is refused.
    QString Text(const QString& member, const QString& fallback) const {
        const QJsonValue value = mObject.value(member);
        // A member set to JSON null is not undefined, so it is refused as not a string instead of
        // taking the fallback.
        if (value.isUndefined()) return fallback;
        if (!value.isString()) throw CriteriaJsonError(Path(member), QStringLiteral("is a string"));
        return value.toString();
    }

    QString Word(const QString& member, const QStringList& words, const QString& fallback) const {
        const QString word = Text(member, fallback);
        // The fallback is checked against the word list too, not only a word the JSON gives.
        if (!words.contains(word)) {
            throw CriteriaJsonError(Path(member),
                                    QStringLiteral("%1 is not one of %2")
                                        .arg(Quoted(word), words.join(QStringLiteral(", "))));
        }
        return word;
    }

    QString Target(const QString& member) const {
        // Missing, empty and too long are told apart; the length is QString::size, counted in
        // UTF-16 units.
        if (!mObject.contains(member)) {
            throw CriteriaJsonError(Path(member), QStringLiteral("is missing"));
        }
        const QString text = Text(member, QString());
        if (text.isEmpty()) throw CriteriaJsonError(Path(member), QStringLiteral("is empty"));
        if (text.size() > CriteriaJson::kMaxTextLength) {
            throw CriteriaJsonError(
                Path(member),
                QStringLiteral("is longer than %1 characters").arg(CriteriaJson::kMaxTextLength));
        }
        return text;
    }

    QDate Day(const QString& member, const QDate& fallback) const {
        if (!mObject.contains(member)) {
            // An invalid fallback makes the day required: created and modified pass QDate(), while
            // state's asOf passes today.
            if (fallback.isValid()) return fallback;
            throw CriteriaJsonError(Path(member), QStringLiteral("is missing"));
        }
        const QString text = Text(member, QString());
        const std::optional<QDate> day = SectionCriteria::ParseDay(text);
        if (!day) {
            throw CriteriaJsonError(Path(member), QStringLiteral("%1 is not a day as YYYY-MM-DD "
                                                                 "(1000-01-01 to 9998-12-31)")
                                                      .arg(Quoted(text)));
        }
        return *day;
    }

    JsonReader Object(const QString& member) const {
        const QJsonValue value = mObject.value(member);
        // An absent member is undefined, hence not an object, and gets the same message as a wrong
        // type.
        if (!value.isObject())
            throw CriteriaJsonError(Path(member), QStringLiteral("is an object"));
        return JsonReader(value.toObject(), Path(member));
    }

    const QJsonObject& Json() const { return mObject; }

private:
    QJsonObject mObject;
    QString mPath;
};

SectionCriteria::Text ReadText(const JsonReader& json, const QString& member,
                               const QString& defaultComparison) {
    // Only called for members that are present, so this check catches a wrong type, not absence.
    const JsonReader criterion = json.Object(member);
    criterion.OnlyMembers({QStringLiteral("comparison"), QStringLiteral("value")});
    return {
        criterion.Word(QStringLiteral("comparison"), WordList(kNameComparisons), defaultComparison),
        criterion.Target(QStringLiteral("value"))};
}

SectionCriteria::Date ReadDate(const JsonReader& json, const QString& member) {
    const JsonReader criterion = json.Object(member);
    criterion.OnlyMembers({QStringLiteral("comparison"), QStringLiteral("day")});
    return {criterion.Word(QStringLiteral("comparison"), WordList(kDateComparisons), kComparisonIs),
            criterion.Day(QStringLiteral("day"), QDate())};
}

SectionCriteria::State ReadState(const JsonReader& json, const QDate& today) {
    const JsonReader criterion = json.Object(QStringLiteral("state"));
    criterion.OnlyMembers(
        {QStringLiteral("comparison"), QStringLiteral("value"), QStringLiteral("asOf")});
    return {
        {criterion.Word(QStringLiteral("comparison"), WordList(kNameComparisons), kComparisonIs),
         criterion.Target(QStringLiteral("value"))},
        criterion.Day(QStringLiteral("asOf"), today)};
}

QJsonObject TextJson(const SectionCriteria::Text& text) {
    return {{QStringLiteral("comparison"), text.comparison},
            {QStringLiteral("value"), text.target}};
}

QJsonObject DateJson(const SectionCriteria::Date& date) {
    return {{QStringLiteral("comparison"), date.comparison},
            {QStringLiteral("day"), date.day.toString(kDayFormat)}};
}

}  // namespace

SearchCriteria CriteriaJson::Read(const QJsonObject& criteria, const QTimeZone& zone,
                                  const QDate& today) {
    // Computed once before the loop, so every state criterion without asOf gets the same day: the
    // current date as seen in the given zone.
    const QDate asOf =
        today.isValid() ? today : QDateTime::currentDateTime().toTimeZone(zone).date();
    const JsonReader top(criteria, QStringLiteral("criteria"));
    top.OnlyMembers({QStringLiteral("sections")});
    const QJsonValue sections = criteria.value(QStringLiteral("sections"));
    // A missing member, a non-array and an empty array all give the same message.
    if (!sections.isArray() || sections.toArray().isEmpty()) {
        throw CriteriaJsonError(top.Path(QStringLiteral("sections")),
                                QStringLiteral("is an array of one section or more"));
    }
    const QJsonArray array = sections.toArray();
    // The limit is shared with the one-line query, so both forms accept the same number of
    // sections.
    if (array.size() > OneLineQuery::kMaxSections) {
        throw CriteriaJsonError(
            top.Path(QStringLiteral("sections")),
            QStringLiteral("holds more than %1 sections").arg(OneLineQuery::kMaxSections));
    }
    SearchCriteria result;
    result.zone = zone;
    // Sections are read in order and the first error stops the whole read, so no partial result is
    // returned.
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString path = top.Path(QStringLiteral("sections[%1]").arg(i));
        if (!array.at(i).isObject()) throw CriteriaJsonError(path, QStringLiteral("is an object"));
        const JsonReader json(array.at(i).toObject(), path);
        json.OnlyMembers(Members());
        const QJsonValue unannotated = json.Json().value(QStringLiteral("unannotated"));
        // Only absent, true or false is accepted; a string such as "true" is refused.
        if (!unannotated.isUndefined() && !unannotated.isBool()) {
            throw CriteriaJsonError(json.Path(QStringLiteral("unannotated")),
                                    QStringLiteral("is true or false"));
        }
        SectionCriteria section;
        const auto has = [&](const char* member) {
            return json.Json().contains(QLatin1String(member));
        };
        // Default comparisons differ by criterion: name falls back to contains, owner and type to
        // is.
        if (has("name")) section.name = ReadText(json, QStringLiteral("name"), kComparisonContains);
        if (has("owner")) section.owner = ReadText(json, QStringLiteral("owner"), kComparisonIs);
        if (has("created")) section.created = ReadDate(json, QStringLiteral("created"));
        if (has("modified")) section.modified = ReadDate(json, QStringLiteral("modified"));
        if (has("state")) section.state = ReadState(json, asOf);
        if (has("type")) section.type = ReadText(json, QStringLiteral("type"), kComparisonIs);
        // A false unannotated is accepted and changes nothing, so that section must still have
        // criteria.
        if (unannotated.toBool()) {
            // The section count is checked on the whole array, so unannotated is refused in any
            // position when another section exists, and the unannotated section itself adds
            // nothing to sections.
            if (section.Any() || array.size() > 1) {
                throw CriteriaJsonError(json.Path(QStringLiteral("unannotated")),
                                        QStringLiteral("is a search of its own: it stands alone "
                                                       "in the only section"));
            }
            result.unannotated = true;
            continue;
        }
        // An object with no criteria, such as {} or one with only unannotated false, is refused.
        if (!section.Any()) throw CriteriaJsonError(path, QStringLiteral("has no criteria"));
        result.sections.push_back(section);
    }
    return result;
}

QJsonObject CriteriaJson::Write(const SearchCriteria& criteria) {
    QJsonArray sections;
    // The unannotated flag becomes a section object of its own, placed before the others.
    if (criteria.unannotated) sections.append(QJsonObject{{QStringLiteral("unannotated"), true}});
    for (const SectionCriteria& section : criteria.sections) {
        QJsonObject json;
        if (section.name) json.insert(QStringLiteral("name"), TextJson(*section.name));
        if (section.owner) json.insert(QStringLiteral("owner"), TextJson(*section.owner));
        if (section.created) json.insert(QStringLiteral("created"), DateJson(*section.created));
        if (section.modified) json.insert(QStringLiteral("modified"), DateJson(*section.modified));
        // State is written as its text criterion with asOf added, the shape ReadState expects.
        if (section.state) {
            QJsonObject state = TextJson(section.state->name);
            state.insert(QStringLiteral("asOf"), section.state->asOf.toString(kDayFormat));
            json.insert(QStringLiteral("state"), state);
        }
        if (section.type) json.insert(QStringLiteral("type"), TextJson(*section.type));
        sections.append(json);
    }
    return {{QStringLiteral("sections"), sections}};
}

}  // namespace qvsearch::host
