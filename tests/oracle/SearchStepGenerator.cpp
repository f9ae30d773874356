/*
 * Builds random search steps over a notebook. The constructor sorts names into target pools,
 * Layouts draws the form's field variants, and Next draws a step's join type, engine and layout
 * plus one to three sections. Each section is built around an anchor collection: Section first
 * fills switched-off stale criteria, then calls SwitchOn zero to three times. Text, Piece and
 * Target turn names into patterns that match or are junk. DateAround, LocalDayOf and CalendarDate
 * turn the anchor's version instants into local days under biases the calendar allows.
 */
#include "oracle/SearchStepGenerator.h"

#include <algorithm>

namespace qvsearch::oracle {
namespace {

// Built once on first use: an empty string, wildcard and quote characters, a non-matching word and
// non-ASCII letters, drawn when a pool is empty or by chance.
const std::vector<QString>& Junk() {
    static const std::vector<QString> junk = {
        QString(QLatin1String("")), QStringLiteral("%"),   QStringLiteral("_"),
        QStringLiteral("'"),        QStringLiteral("\""),  QStringLiteral("\\"),
        QStringLiteral("zzz"),      QStringLiteral("ß"),   QStringLiteral("%'%"),
        QStringLiteral("a%b"),      QStringLiteral("a_b"), QStringLiteral("ÄPFEL"),
    };
    return junk;
}

}  // namespace

// Type rows are tested first, so a type row never lands in mPeople even when its type key is the
// owner type.
SearchStepGenerator::SearchStepGenerator(uint64_t seed, const Notebook& notebook)
    : mRandom(seed), mNotebook(notebook) {
    for (const auto& [key, collection] : notebook.collections) {
        if (notebook.IsTypeRow(collection)) {
            mTypes.push_back(collection.name);
        } else if (collection.typeKey == notebook.ownerTypeKey) {
            mPeople.push_back(collection.name);
        } else {
            mNames.push_back(collection.name);
        }
    }
    for (const auto& [key, state] : notebook.states) mStates.push_back(state.name);
}

// Layout 0 keeps the defaults, with no unannotated field and no domain. The domains leave out the
// owner type key, so they only name collection types.
std::vector<FormLayout> SearchStepGenerator::Layouts() {
    std::vector<int32_t> typeKeys;
    for (const Notebook::Collection* type : mNotebook.TypeRows()) {
        if (type->key != mNotebook.ownerTypeKey) typeKeys.push_back(type->key);
    }
    std::vector<FormLayout> layouts(5);
    layouts[1].unannotated = true;
    // The two keys are drawn independently and a repeat is dropped: picks 7 and 7 give the domain
    // {7}, picks 7 and 9 give {7, 9}.
    std::vector<int32_t> two = {mRandom.Pick(typeKeys), mRandom.Pick(typeKeys)};
    if (two[0] == two[1]) two.pop_back();
    layouts[2].domain = two;
    layouts[3].unannotated = true;
    layouts[3].domain = std::vector<int32_t>{mRandom.Pick(typeKeys)};
    layouts[4].domain = std::vector<int32_t>{};
    return layouts;
}

SearchStep SearchStepGenerator::Next(const HitList& previous, int32_t layoutCount) {
    SearchStep step;
    step.sectionSearch = mRandom.Chance(50);
    step.byCommand = mRandom.Chance(25);
    step.joinType = static_cast<int32_t>(mRandom.Int(0, 6));
    // Refining or removing from nothing teaches little: start over more often instead.
    if (previous.empty() && mRandom.Chance(60)) step.joinType = mRandom.Chance(50) ? 0 : 5;
    // Mostly the plain layout, whose sections can be switched off one by one; the empty
    // domain only now and then.
    const int64_t roll = mRandom.Int(0, 99);
    // From a roll of 0 to 99: 60% layout 0, 12% each layout 1 and 2, 13% layout 3, and 3% the
    // empty domain.
    step.layout = roll < 60 ? 0 : roll < 72 ? 1 : roll < 84 ? 2 : roll < 97 ? 3 : 4;
    // Keeps the index valid when the runner has fewer layouts: a layoutCount of 1 forces layout 0.
    step.layout = std::min(step.layout, layoutCount - 1);
    const std::vector<int32_t> real = mNotebook.RealCollectionKeys();
    const int sectionCount = static_cast<int>(mRandom.Int(1, 3));
    for (int i = 0; i < sectionCount; ++i) {
        // When there are previous hits, 60% of anchors come from them so refining joins keep
        // something to work on; otherwise any real collection is the anchor.
        const int32_t anchor = !previous.empty() && mRandom.Chance(60)
                                   ? mRandom.Pick(previous).collectionKey
                                   : mRandom.Pick(real);
        step.sections.push_back(Section(anchor));
    }
    return step;
}

FormSection SearchStepGenerator::Section(int32_t anchor) {
    FormSection section;
    // Stale criteria first: switched off, they must not count.
    for (CollectionCriteria& criteria : section.collection) {
        // Text leaves on false, so these targets only test that switched-off criteria are ignored.
        if (mRandom.Chance(30)) criteria.name = Text(mNames);
        if (mRandom.Chance(20)) criteria.owner = Text(mPeople);
        if (mRandom.Chance(20)) criteria.created.target = CalendarDate();
        if (mRandom.Chance(20)) criteria.modified.target = CalendarDate();
    }
    if (mRandom.Chance(30)) {
        const TextCriterion text = Text(mStates);
        section.state = StateCriterion{false, text.comparison, text.target, CalendarDate()};
    }
    if (mRandom.Chance(30)) {
        const TextCriterion text = Text(mTypes);
        section.type = TypeCriterion{false, text.comparison, text.target};
    }
    // Then criteria switched on; a section without any is rare and contributes nothing.
    const int64_t roll = mRandom.Int(0, 99);
    // 4% of sections get no criterion, 51% one, 33% two and 12% three. SwitchOn can overwrite a
    // criterion it switched on before, so fewer may end up on.
    const int count = roll < 4 ? 0 : roll < 55 ? 1 : roll < 88 ? 2 : 3;
    for (int i = 0; i < count; ++i) SwitchOn(section, anchor);
    return section;
}

void SearchStepGenerator::SwitchOn(FormSection& section, int32_t anchor) {
    // anchor must be a key of collections; it comes from a hit or from RealCollectionKeys.
    const Notebook::Collection& collection = mNotebook.collections.at(anchor);
    // About a quarter of criteria ignore the anchor and draw from every name, state or type.
    const bool anchored = mRandom.Chance(75);
    CollectionCriteria& criteria = section.collection[static_cast<size_t>(mRandom.Int(0, 1))];
    // Draws 0 to 5: name, owner, two cases for dates (so dates get double weight), state, and type
    // as the default.
    switch (mRandom.Int(0, 5)) {
        case 0:
            // Anchored, the pool holds only the anchor's name, so the target is a piece of it,
            // with Text's 20% junk chance.
            criteria.name = Text(anchored ? std::vector<QString>{collection.name} : mNames);
            criteria.name.on = true;
            break;
        case 1: {
            std::vector<QString> owners;
            for (const auto& [key, person] : mNotebook.collections) {
                if (person.typeKey == mNotebook.ownerTypeKey &&
                    (!anchored || person.ownerKey == collection.ownerKey)) {
                    owners.push_back(person.name);
                }
            }
            criteria.owner.comparison = static_cast<TextComparison>(mRandom.Int(0, 3));
            // Piece falls back to junk only when the pool is empty or 10% of the time.
            criteria.owner.target = Piece(owners, criteria.owner.comparison);
            criteria.owner.on = true;
            break;
        }
        case 2:
        case 3: {
            const bool creation = mRandom.Chance(50);
            DateCriterion& date = creation ? criteria.created : criteria.modified;
            // Anchored, the instant comes from the anchor's versions. No versions, or no anchor,
            // gives nullopt, and DateAround then takes a calendar day.
            date = DateAround(anchored ? (creation ? CreationOf(anchor) : ModificationOf(anchor))
                                       : std::nullopt);
            break;
        }
        case 4: {
            std::vector<QString> states;
            for (const auto& [key, state] : mNotebook.states) {
                // Anchored, only states with the anchor's type key are offered, so the name can
                // match it.
                if (!anchored || state.typeKey == collection.typeKey) states.push_back(state.name);
            }
            StateCriterion& state = section.state;
            state.on = true;
            state.comparison = static_cast<TextComparison>(mRandom.Int(0, 3));
            state.target = Piece(states, state.comparison);
            // The anchor's transitions are where the state changes: take one of them mostly.
            std::vector<const Notebook::Version*> versions = mNotebook.VersionsOf(anchor);
            std::vector<const Notebook::Version*> transitions;
            for (const Notebook::Version* version : versions) {
                if (version->transitionTypeKey) transitions.push_back(version);
            }
            if (!transitions.empty() && mRandom.Chance(70)) versions = transitions;
            const bool boundary = mRandom.Chance(60);
            // Prefers versions whose instant is a local midnight under some bias; if none qualify
            // the list stays as it was.
            if (boundary) {
                std::vector<const Notebook::Version*> aligned;
                for (const Notebook::Version* version : versions) {
                    if (StartsLocalDay(version->actionDate)) aligned.push_back(version);
                }
                if (!aligned.empty()) versions = aligned;
            }
            // 10% no date (end of the current local day), 70% a day from a version, and the rest,
            // or any roll when there are no versions, a calendar day.
            const int64_t when = mRandom.Int(0, 99);
            if (when < 10) {
                state.date.reset();
            } else if (when < 80 && !versions.empty()) {
                // The day before the one holding the instant ends right at it.
                state.date =
                    LocalDayOf(mRandom.Pick(versions)->actionDate,
                               boundary ? -1 : static_cast<int>(mRandom.Int(-1, 1)), boundary);
            } else {
                state.date = CalendarDate();
            }
            break;
        }
        default: {
            std::vector<QString> types;
            for (const Notebook::Collection* type : mNotebook.TypeRows()) {
                if (!anchored || type->key == collection.typeKey) types.push_back(type->name);
            }
            section.type.on = true;
            section.type.comparison = static_cast<TextComparison>(mRandom.Int(0, 3));
            section.type.target = Piece(types, section.type.comparison);
            break;
        }
    }
}

// The comparison is drawn first so Target cuts the name to fit it. An empty pool always gives
// junk.
TextCriterion SearchStepGenerator::Text(const std::vector<QString>& pool) {
    TextCriterion criterion;
    criterion.comparison = static_cast<TextComparison>(mRandom.Int(0, 3));
    criterion.target = pool.empty() || mRandom.Chance(20)
                           ? mRandom.Pick(Junk())
                           : Target(mRandom.Pick(pool), criterion.comparison);
    return criterion;
}

QString SearchStepGenerator::Piece(const std::vector<QString>& names, TextComparison comparison) {
    if (names.empty() || mRandom.Chance(10)) return mRandom.Pick(Junk());
    return Target(mRandom.Pick(names), comparison);
}

QString SearchStepGenerator::Target(const QString& name, TextComparison comparison) {
    const qsizetype length = name.size();
    QString target = name;
    // Names of zero or one character stay whole. For "Report" with kContains, from 2 and length 3
    // give "por". kStartsWith with a draw of 3 gives "Rep".
    if (length > 1) {
        switch (comparison) {
            case TextComparison::kIs:
                break;
            case TextComparison::kStartsWith:
                target = name.left(mRandom.Int(1, length));
                break;
            case TextComparison::kEndsWith:
                target = name.right(mRandom.Int(1, length));
                break;
            case TextComparison::kContains: {
                const qsizetype from = mRandom.Int(0, length - 1);
                target = name.mid(from, mRandom.Int(1, length - from));
                break;
            }
        }
    }
    // One draw in six upper-cases the target and one lower-cases it, testing case-insensitive
    // matching.
    switch (mRandom.Int(0, 5)) {
        case 0:
            target = target.toUpper();
            break;
        case 1:
            target = target.toLower();
            break;
        default:
            break;
    }
    // 12% of non-empty targets get one character replaced by '_' or '%', which must match
    // literally.
    if (!target.isEmpty() && mRandom.Chance(12)) {
        const qsizetype at = mRandom.Int(0, target.size() - 1);
        target[at] = mRandom.Chance(50) ? QLatin1Char('_') : QLatin1Char('%');
    }
    return target;
}

DateCriterion SearchStepGenerator::DateAround(std::optional<QDateTime> instant) {
    DateCriterion criterion;
    criterion.on = true;
    criterion.comparison = static_cast<DateComparison>(mRandom.Int(0, 2));
    if (!instant) {
        criterion.target = CalendarDate();
        return criterion;
    }
    // The day that holds the instant for "is"; the day after it for "is before" and the day
    // before it for "is after" find the anchor; the neighbours just miss it.
    const int hit = criterion.comparison == DateComparison::kIs         ? 0
                    : criterion.comparison == DateComparison::kIsBefore ? 1
                                                                        : -1;
    // 65% use the hitting day. Otherwise the offset moves by -1 to 1 and may still hit. For
    // kIsBefore, hit 1 with -1 gives 0, the instant's own day, which "is before" misses.
    const int offset = mRandom.Chance(65) ? hit : hit + static_cast<int>(mRandom.Int(-1, 1));
    criterion.target = LocalDayOf(*instant, offset, mRandom.Chance(50));
    return criterion;
}

// The target time is midnight, the last second or midday, so it does not decide the day.
LocalDate SearchStepGenerator::LocalDayOf(const QDateTime& instant, int dayOffset, bool boundary) {
    const std::vector<QTime> times = {QTime(0, 0), QTime(23, 59, 59), QTime(12, 34, 56)};
    if (boundary) {
        // A bias under which a local day starts right at the instant, or a second beside it,
        // makes the comparison hinge on the boundary itself; exact starts first.
        std::vector<std::pair<int32_t, QDate>> exact;
        std::vector<std::pair<int32_t, QDate>> beside;
        // Biases are looked up for the instant's UTC date and both neighbours, because the allowed
        // biases can differ across a daylight-saving change.
        for (const int offset : {-1, 0, 1}) {
            for (const int32_t bias : mCalendar.BiasesFor(instant.date().addDays(offset))) {
                // local = UTC − bias minutes. For an instant at 05:00 UTC, a bias of 300 gives
                // local 00:00, an exact day start.
                const QDateTime local = instant.addSecs(-qint64{bias} * 60);
                if (local.time() == QTime(0, 0)) {
                    exact.emplace_back(bias, local.date());
                } else if (local.time() == QTime(0, 0, 1)) {
                    beside.emplace_back(bias, local.date());
                } else if (local.time() == QTime(23, 59, 59)) {
                    // A local 23:59:59 means the next local day starts one second after the
                    // instant, so that next day is recorded.
                    beside.emplace_back(bias, local.date().addDays(1));
                }
            }
        }
        const auto& pool =
            !exact.empty() && (beside.empty() || mRandom.Chance(60)) ? exact : beside;
        if (!pool.empty()) {
            const auto& [bias, day] = mRandom.Pick(pool);
            return LocalDate{OracleCalendar::Utc(day.addDays(dayOffset), mRandom.Pick(times)),
                             bias};
        }
    }
    // Used when boundary is off or no bias puts a day start at the instant: any bias valid on the
    // instant's UTC date.
    const int32_t bias = mRandom.Pick(mCalendar.BiasesFor(instant.date()));
    const QDateTime local = instant.addSecs(-qint64{bias} * 60);
    return LocalDate{OracleCalendar::Utc(local.date().addDays(dayOffset), mRandom.Pick(times)),
                     bias};
}

// Runs LocalDayOf's bias search but accepts only an exact midnight.
bool SearchStepGenerator::StartsLocalDay(const QDateTime& instant) const {
    for (const int offset : {-1, 0, 1}) {
        for (const int32_t bias : mCalendar.BiasesFor(instant.date().addDays(offset))) {
            if (instant.addSecs(-qint64{bias} * 60).time() == QTime(0, 0)) return true;
        }
    }
    return false;
}

LocalDate SearchStepGenerator::CalendarDate() {
    // 85% of days come from the calendar's list; the rest come from a 901-day range.
    const QDate day = mRandom.Chance(85) ? mRandom.Pick(mCalendar.Days())
                                         : QDate(2023, 1, 1).addDays(mRandom.Int(0, 900));
    const std::vector<QTime> times = {QTime(0, 0), QTime(23, 59, 59), QTime(12, 34, 56),
                                      QTime(1, 30)};
    // Only biases the calendar gives for that day are used, so the local time exists under it.
    return LocalDate{OracleCalendar::Utc(day, mRandom.Pick(times)),
                     mRandom.Pick(mCalendar.BiasesFor(day))};
}

// Takes the first version VersionsOf returns; nullopt when there is none.
std::optional<QDateTime> SearchStepGenerator::CreationOf(int32_t collectionKey) const {
    const std::vector<const Notebook::Version*> versions = mNotebook.VersionsOf(collectionKey);
    if (versions.empty()) return std::nullopt;
    return versions.front()->actionDate;
}

// The last non-transition version VersionsOf returns; nullopt if there are none, or only
// transitions.
std::optional<QDateTime> SearchStepGenerator::ModificationOf(int32_t collectionKey) const {
    std::optional<QDateTime> latest;
    for (const Notebook::Version* version : mNotebook.VersionsOf(collectionKey)) {
        if (!version->transitionTypeKey) latest = version->actionDate;
    }
    return latest;
}

}  // namespace qvsearch::oracle
