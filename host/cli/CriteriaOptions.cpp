/*
 * Declares the collection-criteria options on a command's parser and turns their parsed values
 * into a SectionCriteria and a time zone. AddTo runs before parsing; the constructor then reads
 * each text option as HOW:TEXT and each date option as HOW:DAY, falling back on a per-option
 * default comparison. Every malformed or contradictory value raises CliUsageError, so a command
 * can report it as a wrong command line. JoinType reads --join on its own, by number or by name.
 */
#include "host/cli/CriteriaOptions.h"

#include <QDateTime>
#include <array>

#include "host/cli/CliUsageError.h"
#include "qvsearch/CriteriaWords.h"

namespace qvsearch::host {

namespace {

QDate ParseDay(const QString& option, const QString& text) {
    // Surrounding spaces are trimmed first; any text Qt cannot read as an ISO day gives an invalid
    // date, and the message shows the text as typed.
    const QDate day = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!day.isValid()) {
        throw CliUsageError(
            QStringLiteral("--%1 wants a day as YYYY-MM-DD, not \"%2\"").arg(option, text));
    }
    return day;
}

QTimeZone ParseZone(const QString& text) {
    // An unset --tz also lands here, since the parser's value for an absent option is empty.
    if (text.isEmpty()) return QTimeZone::systemTimeZone();
    if (const std::optional<QTimeZone> zone = SectionCriteria::ZoneOf(text)) return *zone;
    throw CliUsageError(QStringLiteral("--tz wants a time zone such as Europe/Berlin or an "
                                       "offset such as +01:00, not \"%1\"")
                            .arg(text));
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
    mCriteria.name = ReadText(parser, QStringLiteral("name"), kComparisonContains);
    mCriteria.owner = ReadText(parser, QStringLiteral("owner"), kComparisonIs);
    mCriteria.created = ReadDate(parser, QStringLiteral("created"));
    mCriteria.modified = ReadDate(parser, QStringLiteral("modified"));
    // Held aside rather than stored, because it becomes a State only together with the --as-of
    // day.
    const std::optional<SectionCriteria::Text> state =
        ReadText(parser, QStringLiteral("state"), kComparisonIs);
    mCriteria.type = ReadText(parser, QStringLiteral("type"), kComparisonIs);
    mUnannotated = parser.isSet(QStringLiteral("unannotated"));
    if (parser.isSet(QStringLiteral("as-of")) && !state) {
        throw CliUsageError(QStringLiteral("--as-of is the day of --state: give --state too"));
    }
    if (state) {
        const QDate asOf =
            parser.isSet(QStringLiteral("as-of"))
                ? ParseDay(QStringLiteral("as-of"), parser.value(QStringLiteral("as-of")))
                : QDateTime::currentDateTime().toTimeZone(mZone).date();
        mCriteria.state = SectionCriteria::State{*state, asOf};
    }
    mAny = mCriteria.Any() || mUnannotated;
    // --unannotated alone counts as a criterion for Any, but together with any other criterion it
    // is rejected.
    if (mUnannotated && mCriteria.Any()) {
        throw CliUsageError(QStringLiteral(
            "--unannotated is a search of its own; combine it with other criteria through the "
            "session (run one, then the other with --join refine-collection)"));
    }
}

std::optional<SectionCriteria::Text> CriteriaOptions::ReadText(const QCommandLineParser& parser,
                                                               const QString& option,
                                                               const QString& defaultComparison) {
    if (!parser.isSet(option)) return std::nullopt;
    const QString value = parser.value(option);
    // Only a colon after at least one character can end a comparison word: ":x" has its colon at 0
    // and is kept whole as the target with the default comparison.
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    std::optional<QString> comparison;
    if (colon > 0) comparison = SectionCriteria::TextComparison(value.left(colon));
    SectionCriteria::Text criterion;
    if (comparison) {
        criterion.comparison = *comparison;
        criterion.target = value.mid(colon + 1);
    } else {
        // No known word before a colon: the whole text is the target ("Note: x").
        criterion.comparison = defaultComparison;
        criterion.target = value;
    }
    // Both "--name is:" and an empty --name end here.
    if (criterion.target.isEmpty()) {
        throw CliUsageError(QStringLiteral("--%1 wants a text to compare with").arg(option));
    }
    return criterion;
}

std::optional<SectionCriteria::Date> CriteriaOptions::ReadDate(const QCommandLineParser& parser,
                                                               const QString& option) {
    if (!parser.isSet(option)) return std::nullopt;
    const QString value = parser.value(option);
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    // A bare day compares with is, so "2024-06-30" means on that day; unlike text options, an
    // unknown word before a colon is an error rather than part of the value.
    if (colon < 0) return SectionCriteria::Date{kComparisonIs, ParseDay(option, value)};
    const std::optional<QString> comparison = SectionCriteria::DateComparison(value.left(colon));
    if (!comparison) {
        throw CliUsageError(QStringLiteral("--%1 compares with on:, before: or after:, not \"%2\"")
                                .arg(option, value.left(colon)));
    }
    return SectionCriteria::Date{*comparison, ParseDay(option, value.mid(colon + 1))};
}

std::optional<JoinTypeEnum> CriteriaOptions::JoinType(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("join"))) return std::nullopt;
    // Trimmed and lowercased so " Refine-Collection " matches a name; a whole number from 0 to one
    // less than the count of names is cast straight to the enum.
    const QString value = parser.value(QStringLiteral("join")).trimmed().toLower();
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    if (isNumber && number >= 0 && number < static_cast<int>(kJoinTypeNames.size())) {
        return static_cast<JoinTypeEnum>(number);
    }
    if (const std::optional<JoinTypeEnum> named = JoinTypeOfName(value)) return named;
    // The message quotes the value as typed, not its trimmed, lowercased form.
    throw CliUsageError(QStringLiteral("--join wants one of %1 (or 0 to 6), not \"%2\"")
                            .arg(JoinTypeNames(), parser.value(QStringLiteral("join"))));
}

QString CriteriaOptions::JoinTypeNames() {
    // The words of kJoinTypeNames, separated by ", ", for help and error messages.
    return WordList(kJoinTypeNames).join(QStringLiteral(", "));
}

}  // namespace qvsearch::host
