#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace qvsearch::host {
class HostSearch;
class Notebook;
}  // namespace qvsearch::host

namespace qvsearch::bench {

// The searches the benchmark measures, one per kind of criterion. Each is a real search
// definition of the notebook (eln_searches) whose form has one section with the criterion set
// through the host's form editor, so the engine runs it with real cells, as a user would.
enum class SearchKind {
    kNameContains,
    kOwner,
    kCreationDate,
    kModificationDate,
    kRefine,         // join type 1 after a first search (creation date)
    kSectionAccess,  // section search: live sections of visible collections
    kStateAsOf,      // a state reached by a transition
    kStateFirst,     // the first state of a workflow: also collections without transitions
    kCollectionType,
    kUnannotated,
    kTypeDomain,
};

struct SearchKindDef {
    SearchKind kind;
    const char* label;  // benchmark name part
};

// The criteria of the searches, shared with the hand-written statements (HandSearch). Dates
// are local values with their bias (UTC = local + bias minutes), as a user enters them.
struct BenchCriteria {
    static const char* NameContains() { return "buffer"; }
    static const char* OwnerIs() { return "O'Brien"; }
    static const char* CreationAfterLocal() { return "2024-01-01 00:00:00"; }       // bias 0
    static const char* ModificationBeforeLocal() { return "2021-01-01 00:00:00"; }  // bias 0
    // The refine search narrows the collections created after this day to the name above.
    static const char* RefineFirstCreationAfterLocal() { return "2022-12-31 00:00:00"; }
    static const char* SectionNameContains() { return "kinetics"; }
    static const char* StateIs() { return "approved"; }
    static const char* FirstStateIs() { return "draft"; }
    static const char* StateAsOfLocal() { return "2024-06-30 00:00:00"; }
    static int32_t StateBias() { return -120; }
    static const char* CollectionTypeIs() { return "experiment"; }
};

class BenchSearches {
public:
    static const std::vector<SearchKindDef>& Kinds();
    static QString Title(SearchKind kind);
    static bool IsSectionSearch(SearchKind kind) { return kind == SearchKind::kSectionAccess; }

    // Adds the benchmark's section types and one search per kind to a freshly generated
    // notebook opened for its administrator. Run once, when the notebook is generated.
    static void Install(host::Notebook& notebook);

    // The search of kind in an opened notebook, ready to run: the join type cell of the refine
    // search is set to refine (the join type is not stored, a new cell starts at replace).
    static std::shared_ptr<host::HostSearch> Prepare(host::Notebook& notebook, SearchKind kind);
};

}  // namespace qvsearch::bench
