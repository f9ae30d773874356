#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "qvsearch/Types.h"

namespace qvsearch::host {

class HostSearch;
class HostSection;
class Notebook;

// Finds, creates and fills in the searches the command line runs. Criteria are set through the
// cells themselves (their XML form, saved in an action), so every change is a version that
// "qvsearch history" can show.
//
// A search form file looks like this (cells in the XML form the cells write; a section's
// criteria are given completely, criteria left out are switched off):
//
//   <searchForm title="Approved buffers" engine="CollectionSearchEngine">
//     <section name="Buffers" type="Search Form">
//       <joinType value="1"/>
//       <collectionQuery isNameSearch="true" nameComparison="contains" nameTarget="buffer"/>
//       <stateQuery isSearch="true" nameComparison="is" targetName="Approved"
//                   targetDate="2024-06-30 00:00:00" timeZoneBias="-120"/>
//     </section>
//   </searchForm>
class SearchFormBuilder {
public:
    enum class Level { kCollections, kSections, kUnannotated };

    // The session whose command-line searches carry no session name in their titles: the
    // command line's default session. Every other session has searches of its own.
    static QString DefaultSessionName() { return QStringLiteral("qvsearch"); }

    // Whether title is that of a command-line search of a user other than login (its title
    // names the user and the session, which are that user's own business).
    static bool IsOthersCommandLineSearch(const QString& title, const QString& login);

    // notebook is borrowed and must outlive the builder.
    explicit SearchFormBuilder(Notebook& notebook) : mNotebook(notebook) {}

    // A stored search by key or title; raises Error when there is none.
    std::shared_ptr<HostSearch> Find(const QString& keyOrTitle);
    // The command-line search of a level of this user and session, made on first use (and
    // mended when it has lost its section), in one transaction.
    std::shared_ptr<HostSearch> CommandLineSearch(Level level);
    // The command-line search whose engine saves the session's hits: a section engine for
    // section hits, a collection engine otherwise (the engine chooses the new collection's type).
    std::shared_ptr<HostSearch> SavingSearch();
    // Creates the search of a form document, or brings the search of that title in line with
    // it, in one transaction. Returns the search.
    std::shared_ptr<HostSearch> Define(const pugi::xml_node& form);

    // Sets the criteria of a section from the cell elements below cells and saves the cells
    // that changed. The section's lock is taken first and kept: commands of one session run
    // one after the other, so a lock that another program of this session holds is waited for
    // (up to 30 seconds, outside a transaction); another session's lock refuses at once. A join
    // type is set for this run only (the join type cell stores nothing).
    void SetCriteria(HostSection& section, const pugi::xml_node& cells);
    // The join type of the search's next run: the join type cell of its first section.
    void SetJoinType(HostSearch& search, JoinTypeEnum joinType);

private:
    void WaitForOwnSession(HostSection& section);
    int32_t CollectionTypeKey(const QString& name);
    int32_t SectionTypeKey(const QString& name);

    Notebook& mNotebook;
};

}  // namespace qvsearch::host
