#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "oracle/Notebook.h"
#include "oracle/ProductDriver.h"
#include "oracle/SearchStep.h"
#include "oracle/SearchStepGenerator.h"

namespace qvsearch::oracle {

// One random sequence of searches in one session: each step is generated from the hits the
// session holds, run through the product, and judged by the model against those same previous
// hits, so that one wrong step does not make every later one wrong.
class SequenceRunner {
public:
    // driver is borrowed and must outlive the runner; label names the sequence in reports.
    SequenceRunner(ProductDriver& driver, std::vector<FormLayout> layouts, uint64_t seed,
                   QString label);
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    // Runs the next step. Returns a readable report when the product disagrees with the model
    // (or the form could not be set), nothing when they agree.
    std::optional<QString> Step();
    // Runs a given step the same way (the generator is not asked).
    std::optional<QString> Run(const SearchStep& step);

    // Called in every step once the form is in place (or could not be set) and before the
    // notebook is read for the model. Sequences that run at the same time on one notebook wait
    // there for each other, so that no form changes between a model and its search.
    void SetBeforeSearch(std::function<void()> beforeSearch) {
        mBeforeSearch = std::move(beforeSearch);
    }

    // The step run last; an empty step before the first.
    const SearchStep& LastStep() const { return mLastStep; }
    int StepsRun() const { return mSteps; }
    int FailuresExpected() const { return mFailuresExpected; }

private:
    ProductDriver& mDriver;
    const std::vector<FormLayout> mLayouts;
    const QString mLabel;
    Notebook mModel;  // refreshed before every step; the generator reads it
    SearchStepGenerator mGenerator;
    std::function<void()> mBeforeSearch;
    SearchStep mLastStep;
    int mSteps = 0;
    int mFailuresExpected = 0;
};

}  // namespace qvsearch::oracle
