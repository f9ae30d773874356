#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <set>

#include "oracle/Notebook.h"
#include "oracle/SearchStep.h"

namespace qvsearch::oracle {

// Which collections a form finds, by what its criteria mean, independent of any SQL. Every set
// holds collection rows of every kind (type rows included); the engine's level decides later
// which of them can be hits.
class CriteriaEvaluator {
public:
    // nowUtc and currentBias stand for the moment of the search: a state criterion without a
    // date asks for the state at the end of the current local day.
    CriteriaEvaluator(const Notebook& notebook, QDateTime nowUtc, int32_t currentBias);

    // The collections found by a form: sections are unioned, criteria within a section are
    // intersected, a section without any condition contributes nothing. Nothing (with reason)
    // when the search must fail: no section sets a condition, or the domain is empty.
    struct FormResult {
        std::optional<QString> error;
        std::set<int32_t> collections;
    };
    FormResult Evaluate(const std::vector<FormSection>& sections, const FormLayout& layout) const;

    // One criterion each. LIKE patterns are built as the user means them: the lower-cased
    // target, wrapped in '%' by the comparison; '%' and '_' inside the target stay wildcards.
    std::set<int32_t> ByName(const TextCriterion& criterion) const;
    std::set<int32_t> ByOwner(const TextCriterion& criterion) const;
    std::set<int32_t> ByCreationDate(const DateCriterion& criterion) const;
    std::set<int32_t> ByModificationDate(const DateCriterion& criterion) const;
    std::set<int32_t> ByState(const StateCriterion& criterion) const;
    std::set<int32_t> ByType(const TypeCriterion& criterion) const;
    std::set<int32_t> Unannotated() const;
    std::set<int32_t> ByDomain(const std::vector<int32_t>& typeKeys) const;

    static QString Pattern(TextComparison comparison, const QString& target);
    // The UTC instant at which the local target day begins: the calendar day of the local
    // value, time of day dropped, plus the bias.
    static QDateTime DayStartUtc(const LocalDate& date);

private:
    std::set<int32_t> ByDate(const DateCriterion& criterion, bool creation) const;
    // The state as of the UTC instant end: the target of the latest transition strictly before
    // end, or the type's first state when there was none and the collection existed by then.
    bool StateMatches(int32_t collectionKey, const QDateTime& end, const QString& pattern) const;

    const Notebook& mNotebook;
    const QDateTime mNowUtc;
    const int32_t mCurrentBias;
};

}  // namespace qvsearch::oracle
