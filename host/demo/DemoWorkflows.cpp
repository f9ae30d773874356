/*
 * Builds the demo collection types once and in a fixed order, which fixes their keys: Person, then
 * Experiment, Synthesis and Assay, which share one review workflow. Protocol, Search and the two
 * saved-results types follow. This order is what kPersonType (0) and kSearchType (5) index into.
 */
#include "host/demo/DemoWorkflows.h"

namespace qvsearch::host {

namespace {

// Experiments, syntheses and assays share the review workflow of a regulated lab.
DemoCollectionType ReviewedType(const QString& name, int32_t labWeight) {
    // Transitions use 1-based positions in the state list. For example, Reject goes from 2 (In
    // Review) to 5 (Rejected), and Revise takes it back to 1 (Draft). From In Review, Approve and
    // Reject are weighted 7 to 3. Approved and Closed, positions 3 and 4, are the locked states.
    return DemoCollectionType{
        name,
        {QStringLiteral("Draft"), QStringLiteral("In Review"), QStringLiteral("Approved"),
         QStringLiteral("Closed"), QStringLiteral("Rejected")},
        {
            {QStringLiteral("Submit for Review"), 1, 2, 10, false, false},
            {QStringLiteral("Approve"), 2, 3, 7, true, false},
            {QStringLiteral("Reject"), 2, 5, 3, true, true},
            {QStringLiteral("Revise"), 5, 1, 10, false, false},
            {QStringLiteral("Close"), 3, 4, 10, false, false},
            {QStringLiteral("Reopen"), 4, 1, 2, false, true},
        },
        {3, 4},
        labWeight,
    };
}

std::vector<DemoCollectionType> MakeTypes() {
    std::vector<DemoCollectionType> types;
    // Person gets no locked states and a lab weight of 0. Its two transitions switch between
    // Active and Inactive.
    types.push_back({QStringLiteral("Person"),
                     {QStringLiteral("Active"), QStringLiteral("Inactive")},
                     {{QStringLiteral("Deactivate"), 1, 2, 1, false, false},
                      {QStringLiteral("Reactivate"), 2, 1, 1, false, false}},
                     {},
                     0});
    // The lab weights 45, 25 and 20, plus Protocol's 10, add up to 100. Every other type has
    // weight 0.
    types.push_back(ReviewedType(QStringLiteral("Experiment"), 45));
    types.push_back(ReviewedType(QStringLiteral("Synthesis"), 25));
    types.push_back(ReviewedType(QStringLiteral("Assay"), 20));
    // Protocol has its own four-state workflow. From Released (3) it can go back to Draft or on to
    // Retired.
    types.push_back({QStringLiteral("Protocol"),
                     {QStringLiteral("Draft"), QStringLiteral("In Review"),
                      QStringLiteral("Released"), QStringLiteral("Retired")},
                     {{QStringLiteral("Submit for Review"), 1, 2, 10, false, false},
                      {QStringLiteral("Release"), 2, 3, 7, true, false},
                      {QStringLiteral("Return to Draft"), 2, 1, 3, true, true},
                      {QStringLiteral("Revise"), 3, 1, 3, false, true},
                      {QStringLiteral("Retire"), 3, 4, 2, false, true}},
                     {3, 4},
                     10});
    // Search has a single state and no transitions to choose from.
    types.push_back({QStringLiteral("Search"), {QStringLiteral("Active")}, {}, {}, 0});
    // The two saved-results types share one two-state workflow and take the last two keys, after
    // Search.
    for (const QString& name : {DemoWorkflows::SavedCollectionResultsTypeName(),
                                DemoWorkflows::SavedSectionResultsTypeName()}) {
        types.push_back({name,
                         {QStringLiteral("Saved"), QStringLiteral("Archived")},
                         {{QStringLiteral("Archive"), 1, 2, 1, false, false}},
                         {},
                         0});
    }
    return types;
}

}  // namespace

const std::vector<DemoCollectionType>& DemoWorkflows::Types() {
    // Immutable after first use; the initialisation of a function-local static is thread-safe.
    static const std::vector<DemoCollectionType> kTypes = MakeTypes();
    // Each call returns a reference to the same vector.
    return kTypes;
}

}  // namespace qvsearch::host
