#include "host/cli/CriteriaOptions.h"

#include <QDateTime>
#include <QRegularExpression>
#include <array>

#include "host/cli/CliUsageError.h"
#include "qvsearch/CriteriaWords.h"

namespace qvsearch::host {

namespace {

const char* Bool(bool value) { return value ? "true" : "false"; }

QString DayText(const QDate& day) {
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")
                         : QString();
}

// "starts-with", "starts with" and "starts" all name the cell's "starts with".
std::optional<QString> TextComparison(const QString& word) {
    const QString w = word.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
    if (w == kComparisonContains) return QString(kComparisonContains);
    if (w == kComparisonIs) return QString(kComparisonIs);
    if (w == kComparisonStartsWith || w == QLatin1String("starts")) {
        return QString(kComparisonStartsWith);
    }
    if (w == kComparisonEndsWith || w == QLatin1String("ends")) return QString(kComparisonEndsWith);
    return std::nullopt;
}

std::optional<QString> DateComparison(const QString& word) {
    const QString w = word.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
    if (w == kComparisonIs || w == QLatin1String("on")) return QString(kComparisonIs);
    if (w == QLatin1String("before") || w == kComparisonIsBefore) {
        return QString(kComparisonIsBefore);
    }
    if (w == QLatin1String("after") || w == kComparisonIsAfter) return QString(kComparisonIsAfter);
    return std::nullopt;
}

QDate ParseDay(const QString& option, const QString& text) {
    const QDate day = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!day.isValid()) {
        throw CliUsageError(
            QStringLiteral("--%1 wants a day as YYYY-MM-DD, not \"%2\"").arg(option, text));
    }
    return day;
}

QTimeZone ParseZone(const QString& text) {
    if (text.isEmpty()) return QTimeZone::systemTimeZone();
    // "+01:00", "-05:00", "+0530": a fixed offset east of UTC.
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d\\d):?(\\d\\d)$"));
    const QRegularExpressionMatch match = offset.match(text.trimmed());
    if (match.hasMatch()) {
        const int seconds = (match.captured(2).toInt() * 60 + match.captured(3).toInt()) * 60;
        return QTimeZone(match.captured(1) == QLatin1String("-") ? -seconds : seconds);
    }
    const QTimeZone zone(text.trimmed().toUtf8());
    if (!zone.isValid()) {
        throw CliUsageError(QStringLiteral("--tz wants a time zone such as Europe/Berlin or an "
                                           "offset such as +01:00, not \"%1\"")
                                .arg(text));
    }
    return zone;
}

}  // namespace

void CriteriaOptions::AddTo(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("name"),
                      QStringLiteral("Collections whose name matches: contains:TEXT, is:TEXT, "
                                     "starts-with:TEXT or ends-with:TEXT (TEXT alone: contains)."),
                      QStringLiteral("HOW:TEXT")});
    parser.addOption({QStringLiteral("owner"),
                      QStringLiteral("Collections whose owner's last name matches, as for "
                                     "--name (TEXT alone: is)."),
                      QStringLiteral("HOW:TEXT")});
    parser.addOption({QStringLiteral("created"),
                      QStringLiteral("Collections created on, before or after a day: "
                                     "on:YYYY-MM-DD, before:YYYY-MM-DD, after:YYYY-MM-DD."),
                      QStringLiteral("HOW:DAY")});
    parser.addOption({QStringLiteral("modified"),
                      QStringLiteral("Collections last modified (state changes aside) on, before "
                                     "or after a day, as for --created."),
                      QStringLiteral("HOW:DAY")});
    parser.addOption({QStringLiteral("state"),
                      QStringLiteral("Collections whose workflow state at the end of the --as-of "
                                     "day matches, as for --name (TEXT alone: is)."),
                      QStringLiteral("HOW:TEXT")});
    parser.addOption({QStringLiteral("as-of"),
                      QStringLiteral("The day of --state (default: today)."),
                      QStringLiteral("DAY")});
    parser.addOption({QStringLiteral("type"),
                      QStringLiteral("Collections whose collection type's name matches, as for "
                                     "--name (TEXT alone: is)."),
                      QStringLiteral("HOW:TEXT")});
    parser.addOption({QStringLiteral("unannotated"),
                      QStringLiteral("Collections with a version that needs an annotation and has "
                                     "none (a search of its own: refine it with --join).")});
    parser.addOption({QStringLiteral("tz"),
                      QStringLiteral("The time zone of the days given: a zone such as "
                                     "Europe/Berlin or an offset such as -05:00 (default: this "
                                     "machine's zone)."),
                      QStringLiteral("ZONE")});
}

CriteriaOptions::CriteriaOptions(const QCommandLineParser& parser)
    : mZone(ParseZone(parser.value(QStringLiteral("tz")))) {
    mName = ReadText(parser, QStringLiteral("name"), kComparisonContains);
    mOwner = ReadText(parser, QStringLiteral("owner"), kComparisonIs);
    mCreated = ReadDate(parser, QStringLiteral("created"));
    mModified = ReadDate(parser, QStringLiteral("modified"));
    mState = ReadText(parser, QStringLiteral("state"), kComparisonIs);
    mType = ReadText(parser, QStringLiteral("type"), kComparisonIs);
    mUnannotated = parser.isSet(QStringLiteral("unannotated"));
    mAsOf = parser.isSet(QStringLiteral("as-of"))
                ? ParseDay(QStringLiteral("as-of"), parser.value(QStringLiteral("as-of")))
                : QDateTime::currentDateTime().toTimeZone(mZone).date();
    if (parser.isSet(QStringLiteral("as-of")) && !mState.on) {
        throw CliUsageError(QStringLiteral("--as-of is the day of --state: give --state too"));
    }
    mAny = mName.on || mOwner.on || mCreated.on || mModified.on || mState.on || mType.on ||
           mUnannotated;
    if (mUnannotated && mAny &&
        (mName.on || mOwner.on || mCreated.on || mModified.on || mState.on || mType.on)) {
        throw CliUsageError(QStringLiteral(
            "--unannotated is a search of its own; combine it with other criteria through the "
            "session (run one, then the other with --join refine-collection)"));
    }
}

CriteriaOptions::TextCriterion CriteriaOptions::ReadText(const QCommandLineParser& parser,
                                                         const QString& option,
                                                         const QString& defaultComparison) {
    TextCriterion criterion;
    if (!parser.isSet(option)) return criterion;
    const QString value = parser.value(option);
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    std::optional<QString> comparison;
    if (colon > 0) comparison = TextComparison(value.left(colon));
    criterion.on = true;
    if (comparison) {
        criterion.comparison = *comparison;
        criterion.target = value.mid(colon + 1);
    } else {
        // No known word before a colon: the whole text is the target ("Note: x").
        criterion.comparison = defaultComparison;
        criterion.target = value;
    }
    if (criterion.target.isEmpty()) {
        throw CliUsageError(QStringLiteral("--%1 wants a text to compare with").arg(option));
    }
    return criterion;
}

CriteriaOptions::DateCriterion CriteriaOptions::ReadDate(const QCommandLineParser& parser,
                                                         const QString& option) {
    DateCriterion criterion;
    if (!parser.isSet(option)) return criterion;
    const QString value = parser.value(option);
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    criterion.on = true;
    if (colon < 0) {
        criterion.comparison = kComparisonIs;
        criterion.day = ParseDay(option, value);
        return criterion;
    }
    const std::optional<QString> comparison = DateComparison(value.left(colon));
    if (!comparison) {
        throw CliUsageError(QStringLiteral("--%1 compares with on:, before: or after:, not \"%2\"")
                                .arg(option, value.left(colon)));
    }
    criterion.comparison = *comparison;
    criterion.day = ParseDay(option, value.mid(colon + 1));
    return criterion;
}

int32_t CriteriaOptions::BiasOn(const QDate& day) const {
    const QDateTime start(day, QTime(0, 0), mZone);
    return -mZone.offsetFromUtc(start) / 60;
}

void CriteriaOptions::AppendCells(pugi::xml_node parent) const {
    const auto text = [](const QString& value) { return value.toStdString(); };
    pugi::xml_node query = parent.append_child("collectionQuery");
    query.append_attribute("isNameSearch") = Bool(mName.on);
    if (mName.on) {
        query.append_attribute("nameComparison") = text(mName.comparison).c_str();
        query.append_attribute("nameTarget") = text(mName.target).c_str();
    }
    query.append_attribute("isOwnersNameSearch") = Bool(mOwner.on);
    if (mOwner.on) {
        query.append_attribute("OwnersNameComparison") = text(mOwner.comparison).c_str();
        query.append_attribute("OwnersNameTarget") = text(mOwner.target).c_str();
    }
    const auto appendDate = [&](const DateCriterion& date, const char* isSearch,
                                const char* comparison, const char* target, const char* bias) {
        query.append_attribute(isSearch) = Bool(date.on);
        if (!date.on) return;
        query.append_attribute(comparison) = text(date.comparison).c_str();
        query.append_attribute(target) = text(DayText(date.day)).c_str();
        query.append_attribute(bias) = BiasOn(date.day);
    };
    appendDate(mCreated, "isCreationDateSearch", "creationDateComparison", "creationDateTarget",
               "creationTimeZoneBias");
    appendDate(mModified, "isModifiedDateSearch", "modifiedDateComparison", "modifiedDateTarget",
               "modifiedTimeZoneBias");

    pugi::xml_node state = parent.append_child("stateQuery");
    state.append_attribute("isSearch") = Bool(mState.on);
    if (mState.on) {
        state.append_attribute("nameComparison") = text(mState.comparison).c_str();
        state.append_attribute("targetName") = text(mState.target).c_str();
        state.append_attribute("targetDate") = text(DayText(mAsOf)).c_str();
        state.append_attribute("timeZoneBias") = BiasOn(mAsOf);
    }

    pugi::xml_node type = parent.append_child("collectionTypeQuery");
    type.append_attribute("isSearch") = Bool(mType.on);
    if (mType.on) {
        type.append_attribute("nameComparison") = text(mType.comparison).c_str();
        type.append_attribute("targetName") = text(mType.target).c_str();
    }
}

std::optional<JoinTypeEnum> CriteriaOptions::JoinType(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("join"))) return std::nullopt;
    const QString value = parser.value(QStringLiteral("join")).trimmed().toLower();
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    if (isNumber && number >= 0 && number < static_cast<int>(kJoinTypeNames.size())) {
        return static_cast<JoinTypeEnum>(number);
    }
    if (const std::optional<JoinTypeEnum> named = JoinTypeOfName(value)) return named;
    throw CliUsageError(QStringLiteral("--join wants one of %1 (or 0 to 6), not \"%2\"")
                            .arg(JoinTypeNames(), parser.value(QStringLiteral("join"))));
}

QString CriteriaOptions::JoinTypeNames() {
    return WordList(kJoinTypeNames).join(QStringLiteral(", "));
}

}  // namespace qvsearch::host
