#pragma once

#include <cstdint>
#include <vector>

#include "oracle/HitListModel.h"
#include "oracle/Notebook.h"
#include "oracle/OracleCalendar.h"
#include "oracle/OracleRandom.h"
#include "oracle/SearchStep.h"

namespace qvsearch::oracle {

// Random search forms over one notebook: 1 to 3 form sections with 1 to 3 criteria each, all
// join types, both engines. Each section is built around an anchor collection (often one of
// the previous hits) so that its criteria, intersected, still find something: targets are
// pieces of the anchor's names (whole, prefix, suffix or middle, case changed, now and then
// with a wildcard put in), date targets are the anchor's own days seen through a bias on either
// side of UTC, or the day next to it, so that the day boundaries are hit. A quarter of the
// criteria ignore the anchor (other names, junk, days of the daylight-saving changes).
// Criteria that are switched off often carry stale targets, which must not matter.
class SearchStepGenerator {
public:
    // notebook must outlive the generator; it may change between steps.
    SearchStepGenerator(uint64_t seed, const Notebook& notebook);

    // The field layouts of the search forms: plain, with the unannotated field, with a domain
    // field, with both, and with an empty domain (a search that must fail).
    std::vector<FormLayout> Layouts();
    // The next step of a sequence whose session holds previous.
    SearchStep Next(const HitList& previous, int32_t layoutCount);

private:
    FormSection Section(int32_t anchor);
    void SwitchOn(FormSection& section, int32_t anchor);
    TextCriterion Text(const std::vector<QString>& pool);
    QString Target(const QString& name, TextComparison comparison);
    QString Piece(const std::vector<QString>& names, TextComparison comparison);
    DateCriterion DateAround(std::optional<QDateTime> instant);
    // The local day of instant plus dayOffset days, under a bias from the calendar; with
    // boundary, under a bias that makes a local day start at the instant (or a second beside
    // it), if there is one, and counting from that day.
    LocalDate LocalDayOf(const QDateTime& instant, int dayOffset, bool boundary);
    LocalDate CalendarDate();
    // Whether the instant is a local midnight under one of the calendar's biases.
    bool StartsLocalDay(const QDateTime& instant) const;
    std::optional<QDateTime> CreationOf(int32_t collectionKey) const;
    std::optional<QDateTime> ModificationOf(int32_t collectionKey) const;

    OracleRandom mRandom;
    const OracleCalendar mCalendar;
    const Notebook& mNotebook;
    // Target sources: names as they were when the generator was made.
    std::vector<QString> mNames;
    std::vector<QString> mPeople;
    std::vector<QString> mStates;
    std::vector<QString> mTypes;
};

}  // namespace qvsearch::oracle
