/*
 * Turns a parsed one-line query into a saved search. It finds or makes the builder's command-line
 * search for the query's level, writes a searchForm document with that search's title and engine
 * and the query's sections, and hands the form to the builder to define.
 */
#include "host/model/query/QuerySearch.h"

#include <pugixml.hpp>

#include "host/model/HostSearch.h"
#include "host/model/SearchFormBuilder.h"
#include "host/model/query/OneLineQuery.h"

namespace qvsearch::host {

std::shared_ptr<HostSearch> QuerySearch::Prepare(const OneLineQuery& query, bool sectionLevel) {
    SearchFormBuilder builder(mNotebook);
    // An unannotated query always takes its own level; sectionLevel only chooses between sections
    // and collections.
    const SearchFormBuilder::Level level = query.Unannotated()
                                               ? SearchFormBuilder::Level::kUnannotated
                                           : sectionLevel ? SearchFormBuilder::Level::kSections
                                                          : SearchFormBuilder::Level::kCollections;
    // The search of this level is found or made first: its title and engine are the builder's.
    const std::shared_ptr<HostSearch> search = builder.CommandLineSearch(level);
    pugi::xml_document document;
    pugi::xml_node form = document.append_child("searchForm");
    form.append_attribute("title") = search->Title().toStdString().c_str();
    form.append_attribute("engine") = search->EngineClass().toStdString().c_str();
    query.AppendSections(form);
    return builder.Define(form);
}

}  // namespace qvsearch::host
