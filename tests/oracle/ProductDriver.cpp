/*
 * Runs oracle steps through the host's form editing and search engines. CreateSearches makes the
 * stored searches, one collection search and one section search per layout. The driver then picks
 * one by SearchIndex for every call. A step's form is put in place by PrepareForm, optionally
 * changed cell by cell with SetCell, run by Search, and read back by Hits. Search expects the form
 * to be prepared already, and Hits reads only the current session's rows.
 */
#include "oracle/ProductDriver.h"

#include <memory>
#include <pugixml.hpp>

#include "host/db/Database.h"
#include "host/db/StatementObserverScope.h"
#include "host/model/Framework.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormEditor.h"
#include "oracle/NotebookReader.h"
#include "oracle/NotebookWriter.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::oracle {

std::vector<int32_t> ProductDriver::CreateSearches(host::Notebook& notebook, int32_t layoutCount) {
    std::vector<int32_t> keys;
    host::SearchFormEditor editor = notebook.Editor();
    // The push order, collections then sections within each layout, is what SearchIndex assumes:
    // layout 3 as a section search is key index 7.
    for (int32_t layout = 0; layout < layoutCount; ++layout) {
        for (const bool sectionSearch : {false, true}) {
            const std::shared_ptr<host::HostSearch> search = editor.CreateSearch(
                QStringLiteral("Oracle %1 %2")
                    .arg(sectionSearch ? QStringLiteral("sections") : QStringLiteral("collections"))
                    .arg(layout),
                sectionSearch ? QStringLiteral("QVSearchEngine9.SectionSearchEngine")
                              : QStringLiteral("QVSearchEngine9.CollectionSearchEngine"),
                NotebookWriter::kSearchFormTypeKey);
            editor.AddSection(*search, NotebookWriter::FormSectionTypeKey(layout),
                              QStringLiteral("Criteria 1"));
            // Each search starts with the single section "Criteria 1"; PrepareForm adds or removes
            // sections later.
            keys.push_back(search->Key());
        }
    }
    return keys;
}

ProductDriver::ProductDriver(host::Notebook& notebook, std::vector<int32_t> searchKeys)
    : mNotebook(notebook), mSearchKeys(std::move(searchKeys)) {}

void ProductDriver::PrepareForm(const SearchStep& step) {
    const std::shared_ptr<host::HostSearch> search =
        mNotebook.SearchByKey(mSearchKeys.at(SearchIndex(step.layout, step.sectionSearch)));
    host::SearchFormEditor editor = mNotebook.Editor();
    std::vector<std::shared_ptr<host::HostSection>> sections = search->HostFormNow()->Sections();
    // Sections are removed from the back and added at the end, so the surviving first sections
    // keep their keys. New names continue the numbering: growing from 1 section to 3 adds
    // "Criteria 2" and "Criteria 3".
    while (sections.size() > step.sections.size()) {
        editor.DeleteSection(*sections.back());
        sections.pop_back();
    }
    while (sections.size() < step.sections.size()) {
        sections.push_back(
            editor.AddSection(*search, NotebookWriter::FormSectionTypeKey(step.layout),
                              QStringLiteral("Criteria %1").arg(sections.size() + 1)));
    }
    const auto field = [&](int32_t position) {
        return NotebookWriter::FieldKey(step.layout, position);
    };
    for (size_t i = 0; i < sections.size(); ++i) {
        host::HostSection& section = *sections[i];
        const FormSection& criteria = step.sections[i];
        // One document per section holds every cell element appended for that section.
        pugi::xml_document document;
        // Only the first section carries the join type. For a command step, the cell gets a value
        // different from the one Search will send, so only the command's joinType can explain a
        // matching result.
        if (i == 0) {
            editor.SetCellCriteria(
                section, field(NotebookWriter::kJoinField),
                AppendJoinTypeXml(document,
                                  step.byCommand ? DecoyJoinType(step.joinType) : step.joinType));
        }
        // Every cell is written on every call, switched-off criteria included, so nothing from an
        // earlier step stays in the form.
        editor.SetCellCriteria(section, field(NotebookWriter::kFirstCollectionField),
                               AppendCollectionQueryXml(document, criteria.collection[0]));
        editor.SetCellCriteria(section, field(NotebookWriter::kSecondCollectionField),
                               AppendCollectionQueryXml(document, criteria.collection[1]));
        editor.SetCellCriteria(section, field(NotebookWriter::kStateField),
                               AppendStateQueryXml(document, criteria.state));
        editor.SetCellCriteria(section, field(NotebookWriter::kTypeField),
                               AppendTypeQueryXml(document, criteria.type));
    }
}

void ProductDriver::SetCell(const SearchStep& step, size_t section, int32_t fieldPosition,
                            pugi::xml_node element) {
    const std::shared_ptr<host::HostSearch> search =
        mNotebook.SearchByKey(mSearchKeys.at(SearchIndex(step.layout, step.sectionSearch)));
    // The sections come from the current form, so PrepareForm must have created the one asked for;
    // at() throws otherwise.
    const std::vector<std::shared_ptr<host::HostSection>> sections =
        search->HostFormNow()->Sections();
    mNotebook.Editor().SetCellCriteria(
        *sections.at(section), NotebookWriter::FieldKey(step.layout, fieldPosition), element);
}

std::optional<Error> ProductDriver::Search(const SearchStep& step) {
    const std::shared_ptr<host::HostSearch> search =
        mNotebook.SearchByKey(mSearchKeys.at(SearchIndex(step.layout, step.sectionSearch)));
    host::Database& database = mNotebook.HostDatabase();
    // The observer sees only statements run while the scope lives, that is, during this search and
    // not the hit-list read.
    const host::StatementObserverScope observing(database, mSearchObserver);
    // An error thrown by the engine or the command comes back as the result instead of
    // propagating.
    return test::CaughtError([&] {
        const std::shared_ptr<IQVSearchEngine> engine = search->Engine();
        if (!step.byCommand) {
            engine->Search(nullptr);
            return;
        }
        // The request the engine's Search would send, with the join type given by the caller.
        host::Framework& framework = mNotebook.GetFramework();
        pugi::xml_document request;
        // A "search" command addressed to the engine's object, carrying the step's own join type,
        // takes the place of the engine's Search call.
        pugi::xml_node command =
            framework.NewCommandBuilder()->CreateCommand(request, QStringLiteral("search"));
        engine->QVObject()->XMLAppendPath(command.append_child("object"), QVariant(0));
        command.append_attribute("joinType").set_value(step.joinType);
        framework.DoCommand(request);
    });
}

HitList ProductDriver::Hits() {
    // The filter by session key keeps sessions sharing one database from seeing each other's hits.
    return ReadHits(mNotebook.HostDatabase(),
                    QStringLiteral("SELECT collection_key, section_key FROM eln_hit_lists"
                                   " WHERE session_key = %1")
                        .arg(SessionKey()));
}

HitList ProductDriver::ReadHits(IQVDatabase& database, const QString& select) {
    HitList hits;
    const std::shared_ptr<IQVRecordset> rows = database.OpenRecordset(select);
    for (; !rows->AtEnd(); rows->MoveNext()) {
        // A null section_key gives a hit with no section, which is how collection-level hits are
        // represented.
        const QVariant section = rows->Field(QStringLiteral("section_key"));
        hits.push_back(
            Hit{rows->Field(QStringLiteral("collection_key")).toInt(),
                section.isNull() ? std::nullopt : std::optional<int32_t>(section.toInt())});
    }
    rows->Close();
    // Sorting makes the list independent of row order, so it can be compared directly with the
    // model's.
    return HitListModel::Sorted(std::move(hits));
}

Notebook ProductDriver::ReadNotebook() {
    return NotebookReader(mNotebook.HostDatabase())
        .Read(mNotebook.GetFramework().OwnerCollectionTypeKey());
}

int32_t ProductDriver::UserKey() const { return mNotebook.GetFramework().UserKey(); }

int32_t ProductDriver::SessionKey() const { return mNotebook.Session().Key(); }

}  // namespace qvsearch::oracle
