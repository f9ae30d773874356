/*
 * Runs one session's search sequence step by step. Step asks the generator for a step based on the
 * session's current hits. Run sets the form, waits at the hook, and reads the notebook again. It
 * has HitListModel compute the expected outcome from the hits held before the search, runs the
 * product's search, and compares error state, hit lists and section visibility. The mismatches
 * make up one report.
 */
#include "oracle/SequenceRunner.h"

#include <QTimeZone>
#include <algorithm>
#include <iterator>

#include "oracle/CriteriaEvaluator.h"
#include "oracle/HitListModel.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::oracle {
namespace {

// A collection no longer in the model prints as "?".
QString HitText(const Notebook& notebook, const Hit& hit) {
    const auto collection = notebook.collections.find(hit.collectionKey);
    const QString name = collection == notebook.collections.end()
                             ? QStringLiteral("?")
                             : QLatin1Char('"') + collection->second.name + QLatin1Char('"');
    return HitListModel::Format(hit) + QLatin1Char(' ') + name;
}

// Rows of a that b lacks, as multisets.
HitList Difference(const HitList& a, const HitList& b) {
    HitList result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

}  // namespace

// mModel is declared before mGenerator, so the generator's reference binds to an initialized
// notebook. Reassigning mModel later refreshes what the generator sees.
SequenceRunner::SequenceRunner(ProductDriver& driver, std::vector<FormLayout> layouts,
                               uint64_t seed, QString label)
    : mDriver(driver),
      mLayouts(std::move(layouts)),
      mLabel(std::move(label)),
      mModel(driver.ReadNotebook()),
      mGenerator(seed, mModel) {}

std::optional<QString> SequenceRunner::Step() {
    return Run(mGenerator.Next(mDriver.Hits(), static_cast<int32_t>(mLayouts.size())));
}

std::optional<QString> SequenceRunner::Run(const SearchStep& step) {
    ++mSteps;
    mLastStep = step;
    const QString where = QStringLiteral("%1 (user %2, session %3), step %4")
                              .arg(mLabel)
                              .arg(mDriver.UserKey())
                              .arg(mDriver.SessionKey())
                              .arg(mSteps);
    // Read before the form changes, so the model judges against the list this search started from.
    const HitList previous = mDriver.Hits();
    const QString form = Describe(step, mLayouts);
    const std::optional<Error> formError = test::CaughtError([&] { mDriver.PrepareForm(step); });
    // Called before the form error is returned too, so every step passes the hook once.
    if (mBeforeSearch) mBeforeSearch();
    if (formError) {
        return where + QStringLiteral(": setting the form failed: ") + formError->ToString() +
               QLatin1Char('\n') + form;
    }
    mModel = mDriver.ReadNotebook();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // offsetFromUtc is positive east of UTC, so UTC+2 gives a bias of -120, matching UTC = local +
    // bias.
    const int32_t currentBias = -QTimeZone::systemTimeZone().offsetFromUtc(now) / 60;
    const CriteriaEvaluator evaluator(mModel, now, currentBias);
    const HitListModel::Outcome expected =
        HitListModel::Search(mModel, evaluator, mDriver.UserKey(), previous, step,
                             mLayouts[static_cast<size_t>(step.layout)]);
    const std::optional<Error> error = mDriver.Search(step);
    const HitList actual = mDriver.Hits();
    // Counts expected failures whether or not the product agreed.
    mFailuresExpected += expected.error ? 1 : 0;

    QString problem;
    if (expected.error && !error) {
        problem =
            QStringLiteral("expected the search to fail (%1), it succeeded\n").arg(*expected.error);
    } else if (!expected.error && error) {
        problem = QStringLiteral("the search failed: %1\n").arg(error->ToString());
    }
    if (actual != expected.hits) {
        QStringList lines;
        for (const Hit& hit : Difference(expected.hits, actual)) {
            lines << QStringLiteral("    missing ") + HitText(mModel, hit);
        }
        for (const Hit& hit : Difference(actual, expected.hits)) {
            lines << QStringLiteral("    extra   ") + HitText(mModel, hit);
        }
        problem += QStringLiteral("hits differ (%1 expected, %2 found, %3 before):\n%4\n")
                       .arg(expected.hits.size())
                       .arg(actual.size())
                       .arg(previous.size())
                       .arg(lines.join(QLatin1Char('\n')));
    }
    // Grants do not change within a sequence, so a section-level list holds only sections of
    // collections the user may see, whatever the steps were.
    QStringList hidden;
    for (const Hit& hit : actual) {
        // Only section-level hits are checked; collection rows carry no sectionKey.
        if (hit.sectionKey && !mModel.CanSee(mDriver.UserKey(), hit.collectionKey)) {
            hidden << QStringLiteral("    hidden  ") + HitText(mModel, hit);
        }
    }
    if (!hidden.isEmpty()) {
        problem += QStringLiteral("sections the user may not see:\n%1\n")
                       .arg(hidden.join(QLatin1Char('\n')));
    }
    if (problem.isEmpty()) return std::nullopt;
    return where + QStringLiteral(": ") + problem + form;
}

}  // namespace qvsearch::oracle
