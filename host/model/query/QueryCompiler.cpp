/*
 * Compiles the normalizer's OR of ANDs into SectionCriteria. Each AND is folded term by term. Text
 * fields go through SetOnce, which allows a repeat only when it is the identical criterion. Date
 * fields narrow a DayInterval, which becomes one is, is after or is before criterion at the end.
 * An AND whose days cannot meet yields no section, and equal sections are dropped. The query fails
 * only when every AND was dropped. IsUnannotated must be asked first, because Section treats an
 * unannotated term as no criterion at all.
 */
#include "host/model/query/QueryCompiler.h"

#include <algorithm>

#include "host/model/query/QueryError.h"
#include "qvsearch/CriteriaWords.h"

namespace qvsearch::host {

namespace {

using Field = QueryTerm::Field;

// The ISO day form, used only in error messages.
QString DayText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

// The days that the date terms of one field of an AND have in common.
struct DayInterval {
    // Both bounds are inclusive, and an absent one is open. Narrow keeps the later from and the
    // earlier to, which intersects the terms: created>=2024-01-01 AND created>=2024-03-01 leaves
    // from = 2024-03-01.
    std::optional<QDate> from;
    std::optional<QDate> to;
    const QueryTerm* last = nullptr;  // the last term that narrowed it, for messages

    void Narrow(const QueryTerm& term) {
        if (term.from && (!from || *term.from > *from)) from = term.from;
        if (term.to && (!to || *term.to < *to)) to = term.to;
        last = &term;
    }
    // For example, created>2024-05-01 gives from 2024-05-02 and created<2024-05-01 gives to
    // 2024-04-30, so the interval is empty.
    bool Empty() const { return from && to && *from > *to; }

    // The one criterion for these days; raises QueryError for a range of several days.
    SectionCriteria::Date Criterion() const {
        if (from && to) {
            // Both ends on one day: created=D, or created>=D AND created<=D.
            if (*from == *to) return {kComparisonIs, *from};
            throw QueryError(
                last->column,
                QStringLiteral("%1 from %2 to %3 is a range of days, which one section cannot "
                               "hold (one comparison per date: on, before or after a day); "
                               "search with one end, then refine the session's hits with the "
                               "other")
                    .arg(QueryTerm::FieldName(last->field), DayText(*from), DayText(*to)));
        }
        // Inclusive bounds go back to strict comparisons: from 2024-01-02 becomes "is after"
        // 2024-01-01. Every date term carries at least one bound, so when from is unset, to is
        // set.
        if (from) return {kComparisonIsAfter, from->addDays(-1)};
        return {kComparisonIsBefore, to->addDays(1)};
    }
};

// Sets a text slot of a section, which holds one criterion.
template <typename T>
void SetOnce(std::optional<T>& slot, const T& criterion, const QueryTerm& term,
             const QueryTerm*& setBy) {
    // Repeating the same criterion, as in name:buffer AND name:buffer, is accepted. The message
    // names the term that last set the slot and the term that conflicts with it.
    if (slot && !(*slot == criterion)) {
        throw QueryError(
            term.column,
            QStringLiteral("\"%1\" and \"%2\" cannot both hold in one section, which has one %3 "
                           "criterion; OR them, or quote a phrase, or search with one and then "
                           "refine the session's hits with the other")
                .arg(setBy->written, term.written, QueryTerm::FieldName(term.field)));
    }
    slot = criterion;
    setBy = &term;
}

}  // namespace

bool QueryCompiler::IsUnannotated(const QueryNormalizer::Disjunction& query) {
    bool any = false;
    // alone starts true only for a single AND and turns false on any term of another field. The
    // unannotated search is therefore accepted only as the sole kind of term in the sole AND. An
    // error points at the first unannotated term.
    bool alone = query.size() == 1;
    const QueryTerm* first = nullptr;
    for (const QueryNormalizer::Conjunction& terms : query) {
        for (const QueryTerm& term : terms) {
            if (term.field == Field::kUnannotated) {
                any = true;
                if (!first) first = &term;
            } else {
                alone = false;
            }
        }
    }
    if (any && !alone) {
        throw QueryError(first->column,
                         QStringLiteral("\"%1\" is a search of its own and cannot be combined with "
                                        "other criteria; run it, then refine the session's hits "
                                        "with the others")
                             .arg(first->written));
    }
    // Without any unannotated term this returns false and never raises.
    return any;
}

std::optional<SectionCriteria> QueryCompiler::Section(const QueryNormalizer::Conjunction& terms) {
    SectionCriteria section;
    DayInterval created;
    DayInterval modified;
    const QueryTerm* nameBy = nullptr;
    const QueryTerm* ownerBy = nullptr;
    const QueryTerm* stateBy = nullptr;
    const QueryTerm* typeBy = nullptr;
    for (const QueryTerm& term : terms) {
        const SectionCriteria::Text text{term.comparison, term.target};
        switch (term.field) {
            case Field::kName:
                SetOnce(section.name, text, term, nameBy);
                break;
            case Field::kOwner:
                SetOnce(section.owner, text, term, ownerBy);
                break;
            case Field::kType:
                SetOnce(section.type, text, term, typeBy);
                break;
            case Field::kState:
                SetOnce(section.state, SectionCriteria::State{text, term.asOf}, term, stateBy);
                break;
            case Field::kCreated:
                created.Narrow(term);
                break;
            case Field::kModified:
                modified.Narrow(term);
                break;
            // An unannotated term adds no criterion; IsUnannotated has already dealt with it.
            case Field::kUnannotated:
                break;
        }
    }
    // Emptiness is checked before Criterion, so a contradiction drops the AND instead of being
    // reported as a range.
    if (created.Empty() || modified.Empty()) return std::nullopt;
    if (created.last) section.created = created.Criterion();
    if (modified.last) section.modified = modified.Criterion();
    return section;
}

std::vector<SectionCriteria> QueryCompiler::Sections(const QueryNormalizer::Disjunction& query) {
    std::vector<SectionCriteria> sections;
    for (const QueryNormalizer::Conjunction& terms : query) {
        const std::optional<SectionCriteria> section = Section(terms);
        // A linear search keeps the first of equal sections in the order of the ANDs; the list is
        // no longer than the disjunction, which CheckSize has capped.
        if (section && std::find(sections.begin(), sections.end(), *section) == sections.end()) {
            sections.push_back(*section);
        }
    }
    // Reached only when every AND had contradictory days, since Section either returns or raises.
    // Column 1 is used because the fault belongs to the whole query.
    if (sections.empty()) {
        throw QueryError(1, QStringLiteral("the query can match nothing: its dates contradict "
                                           "each other"));
    }
    return sections;
}

}  // namespace qvsearch::host
