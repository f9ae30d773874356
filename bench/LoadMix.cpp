/*
 * Builds the benchmark's search steps from one static list of criteria, each paired with every
 * join type name, and shuffles them per session with a seeded Fisher–Yates shuffle, so a session's
 * order depends only on the seed and its number. At wraps a step counter around that list so a
 * session can run any number of searches. FirstUse gives one step per criterion with the replacing
 * join for untimed warm-up. Both paths read the same Criteria list, so a criterion added there
 * shows up in the mix, the warm-up and the per-criterion report alike.
 */
#include "bench/LoadMix.h"

#include <algorithm>
#include <array>
#include <random>

#include "qvsearch/CriteriaWords.h"

namespace qvsearch::bench {

namespace {

// name becomes Step::criterion and labels the reports; options are the command-line arguments that
// follow "search".
struct Criterion {
    const char* name;
    QStringList options;
};

// Dates are days in a named zone (--tz), so the bias does not depend on this machine's zone.
const std::vector<Criterion>& Criteria() {
    // Built once, on the first call, as a function-local static. Its order is the order in which
    // FirstUse runs the criteria and PrintCriteria lists them.
    static const std::vector<Criterion> kCriteria{
        {"name", {QStringLiteral("--name"), QStringLiteral("contains:buffer")}},
        {"owner", {QStringLiteral("--owner"), QStringLiteral("is:O'Brien")}},
        {"created",
         {QStringLiteral("--created"), QStringLiteral("after:2024-01-01"), QStringLiteral("--tz"),
          QStringLiteral("UTC")}},
        {"modified",
         {QStringLiteral("--modified"), QStringLiteral("before:2021-01-01"), QStringLiteral("--tz"),
          QStringLiteral("UTC")}},
        {"state",
         {QStringLiteral("--state"), QStringLiteral("is:Approved"), QStringLiteral("--as-of"),
          QStringLiteral("2024-06-30"), QStringLiteral("--tz"), QStringLiteral("Europe/Berlin")}},
        {"state-first",
         {QStringLiteral("--state"), QStringLiteral("is:Draft"), QStringLiteral("--as-of"),
          QStringLiteral("2024-06-30"), QStringLiteral("--tz"), QStringLiteral("Europe/Berlin")}},
        {"type", {QStringLiteral("--type"), QStringLiteral("is:Experiment")}},
        {"unannotated", {QStringLiteral("--unannotated")}},
        {"section-name",
         {QStringLiteral("--sections"), QStringLiteral("--name"),
          QStringLiteral("contains:kinetics")}},
        {"section-created",
         {QStringLiteral("--sections"), QStringLiteral("--created"),
          QStringLiteral("after:2024-06-01"), QStringLiteral("--tz"), QStringLiteral("UTC")}},
    };
    return kCriteria;
}

// The criterion's options are copied first and "--join" plus the join name are appended after
// them, so --join is always the last pair of arguments.
LoadMix::Step StepOf(const Criterion& criterion, QLatin1String join) {
    LoadMix::Step step;
    step.criterion = QLatin1String(criterion.name);
    step.join = join;
    step.arguments = criterion.options;
    step.arguments << QStringLiteral("--join") << step.join;
    return step;
}

}  // namespace

LoadMix::LoadMix(uint64_t seed, int32_t session) {
    for (const Criterion& criterion : Criteria()) {
        // Before shuffling, mOrder is criterion-major: every join of the first criterion, then
        // every join of the next, and so on.
        for (const QLatin1String join : kJoinTypeNames) mOrder.push_back(StepOf(criterion, join));
    }
    // mt19937_64 gives the same numbers everywhere; the shuffle is written out for the same
    // reason (std::shuffle's use of the engine is the library's own).
    std::mt19937_64 random(seed ^ (0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(session + 1)));
    // Walks from the last position down, swapping each position i with a random index in 0..i;
    // with 3 steps, i = 2 draws from 0..2 and i = 1 from 0..1. The session is mixed into the seed
    // as session + 1, so session 0 does not leave the seed unchanged.
    for (size_t i = mOrder.size() - 1; i > 0; --i) {
        std::swap(mOrder[i], mOrder[random() % (i + 1)]);
    }
}

const LoadMix::Step& LoadMix::At(int64_t step) const {
    // Wraps around the shuffled list: with 40 steps, step 41 gives mOrder[1], so a long session
    // repeats its own order.
    return mOrder[static_cast<size_t>(step) % mOrder.size()];
}

// Depends neither on the seed nor on a session, so every session and the criteria table get the
// same list in the same order.
std::vector<LoadMix::Step> LoadMix::FirstUse() {
    std::vector<Step> steps;
    for (const Criterion& criterion : Criteria())
        steps.push_back(StepOf(criterion, JoinTypeName(kJoinTypeReplace)));
    return steps;
}

}  // namespace qvsearch::bench
