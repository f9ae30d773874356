#include "host/cli/CriteriaOptions.h"

#include <QDateTime>
#include <QRegularExpression>
#include <array>

#include "host/cli/CliUsageError.h"
#include "qvsearch/CriteriaWords.h"

namespace qvsearch::host {

namespace {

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

CriteriaOptions::CriteriaOptions(const QCommandLineParser& parser) {
    SectionCriteria& c = mCriteria;
    c.zone = ParseZone(parser.value(QStringLiteral("tz")));
    c.name = ReadText(parser, QStringLiteral("name"), kComparisonContains);
    c.owner = ReadText(parser, QStringLiteral("owner"), kComparisonIs);
    c.created = ReadDate(parser, QStringLiteral("created"));
    c.modified = ReadDate(parser, QStringLiteral("modified"));
    c.state = ReadText(parser, QStringLiteral("state"), kComparisonIs);
    c.type = ReadText(parser, QStringLiteral("type"), kComparisonIs);
    mUnannotated = parser.isSet(QStringLiteral("unannotated"));
    c.asOf = parser.isSet(QStringLiteral("as-of"))
                 ? ParseDay(QStringLiteral("as-of"), parser.value(QStringLiteral("as-of")))
                 : QDateTime::currentDateTime().toTimeZone(c.zone).date();
    if (parser.isSet(QStringLiteral("as-of")) && !c.state.on) {
        throw CliUsageError(QStringLiteral("--as-of is the day of --state: give --state too"));
    }
    mAny = c.Any() || mUnannotated;
    if (mUnannotated && c.Any()) {
        throw CliUsageError(QStringLiteral(
            "--unannotated is a search of its own; combine it with other criteria through the "
            "session (run one, then the other with --join refine-collection)"));
    }
}

SectionCriteria::Text CriteriaOptions::ReadText(const QCommandLineParser& parser,
                                                const QString& option,
                                                const QString& defaultComparison) {
    SectionCriteria::Text criterion;
    if (!parser.isSet(option)) return criterion;
    const QString value = parser.value(option);
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    std::optional<QString> comparison;
    if (colon > 0) comparison = SectionCriteria::TextComparison(value.left(colon));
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

SectionCriteria::Date CriteriaOptions::ReadDate(const QCommandLineParser& parser,
                                                const QString& option) {
    SectionCriteria::Date criterion;
    if (!parser.isSet(option)) return criterion;
    const QString value = parser.value(option);
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    criterion.on = true;
    if (colon < 0) {
        criterion.comparison = kComparisonIs;
        criterion.day = ParseDay(option, value);
        return criterion;
    }
    const std::optional<QString> comparison = SectionCriteria::DateComparison(value.left(colon));
    if (!comparison) {
        throw CliUsageError(QStringLiteral("--%1 compares with on:, before: or after:, not \"%2\"")
                                .arg(option, value.left(colon)));
    }
    criterion.comparison = *comparison;
    criterion.day = ParseDay(option, value.mid(colon + 1));
    return criterion;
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
