/*
 * Reads the version history of one search's collection and replays past criteria onto its live
 * form. Versions and VersionByKey read qva_versions, and Versions also counts, per action, the
 * rows the three audit query tables hold under that action_key. SectionsAt chooses the sections
 * alive at a version by comparing version_created and version_deleted with it. LoadCriteriaAt
 * first demands that those past sections match the current form. Then, for every section, it
 * builds a PastSection, asks it for each field's HistoryCell at the version, and sets the XML that
 * cell writes onto the live cell.
 */
#include "host/model/SearchHistory.h"

#include <pugixml.hpp>

#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "host/model/Notebook.h"
#include "host/model/ObjectCache.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSectionCell.h"

namespace qvsearch::host {

namespace {
// Prefixes the names given to the queries and serves as the source of errors raised here.
const QString kSource = QStringLiteral("SearchHistory");
}  // namespace

std::vector<SearchHistory::Version> SearchHistory::Versions() {
    // criteriaRows is the sum of the three counts; the LEFT JOIN keeps versions whose user row is
    // missing, whose login then reads as an empty string.
    const SqlResult rows = mDatabase.Run(
        QStringLiteral(
            "SELECT v.primary_key, v.action_date, u.login, v.description,"
            " (SELECT COUNT(*) FROM qva_collection_queries a WHERE a.action_key = v.primary_key)"
            " + (SELECT COUNT(*) FROM qva_state_queries a WHERE a.action_key = v.primary_key)"
            " + (SELECT COUNT(*) FROM qva_collection_type_queries a"
            " WHERE a.action_key = v.primary_key)"
            " FROM qva_versions v LEFT JOIN eln_users u ON u.primary_key = v.user_key"
            " WHERE v.collection_key = :c ORDER BY v.primary_key"),
        {{QStringLiteral(":c"), mSearch.CollectionKey()}}, kSource + QStringLiteral(".Versions"));
    std::vector<Version> versions;
    for (const SqlResult::Row& row : rows.Rows()) {
        versions.push_back({row.at(0).toInt(), row.at(1), row.at(2).toString(),
                            row.at(3).toString(), row.at(4).toLongLong()});
    }
    return versions;
}

std::optional<SearchHistory::Version> SearchHistory::VersionByKey(int32_t version) {
    const SqlResult rows = mDatabase.Run(
        QStringLiteral("SELECT v.primary_key, v.action_date, u.login, v.description"
                       " FROM qva_versions v LEFT JOIN eln_users u ON u.primary_key = v.user_key"
                       " WHERE v.primary_key = :v"),
        {{QStringLiteral(":v"), version}}, kSource + QStringLiteral(".VersionByKey"), 1);
    if (rows.Rows().empty()) return std::nullopt;
    const SqlResult::Row& row = rows.Rows().front();
    // A single version carries no criteria count, so criteriaRows is 0.
    return Version{row.at(0).toInt(), row.at(1), row.at(2).toString(), row.at(3).toString(), 0};
}

bool SearchHistory::IsVersionOfSearch(int32_t version) {
    const QVariant collection = mDatabase.ParameterQueryValue(
        QStringLiteral("SELECT collection_key FROM qva_versions WHERE primary_key = :v"),
        {{QStringLiteral(":v"), version}});
    // A missing version reads as null and gives false, as does a version of some other collection.
    return !collection.isNull() && collection.toInt() == mSearch.CollectionKey();
}

std::vector<int32_t> SearchHistory::SectionsAt(int32_t version) {
    // A section created at version 5 and deleted at 9 is listed for versions 5 to 8, but not for 4
    // or 9.
    const SqlResult rows = mDatabase.Run(
        QStringLiteral("SELECT primary_key FROM eln_sections WHERE collection_key = :c"
                       " AND version_created <= :v AND (version_deleted IS NULL OR"
                       " version_deleted > :v) ORDER BY position, primary_key"),
        {{QStringLiteral(":c"), mSearch.CollectionKey()}, {QStringLiteral(":v"), version}},
        kSource + QStringLiteral(".SectionsAt"));
    std::vector<int32_t> keys;
    for (const SqlResult::Row& row : rows.Rows()) keys.push_back(row.at(0).toInt());
    return keys;
}

std::shared_ptr<HostSection> SearchHistory::PastSection(Notebook& notebook, int32_t key) {
    Framework& framework = notebook.GetFramework();
    // The row is read whether or not the section is deleted; no row at all raises Error.
    const std::optional<HostSection::Row> row = HostSection::ReadRow(framework, key);
    if (!row) {
        throw Error(Error::kObjectError, kSource, QStringLiteral("section %1 is gone").arg(key));
    }
    // Built directly instead of through the object cache, so it stands apart from the live section
    // of the same key.
    return std::make_shared<HostSection>(notebook.SharedFramework(), *row,
                                         framework.Objects().SectionType(row->sectionTypeKey));
}

void SearchHistory::LoadCriteriaAt(Notebook& notebook, int32_t version) {
    const std::vector<int32_t> past = SectionsAt(version);
    const std::vector<std::shared_ptr<HostSection>> now = mSearch.HostFormNow()->Sections();
    std::vector<int32_t> current;
    for (const std::shared_ptr<HostSection>& section : now) current.push_back(section->Key());
    // The key lists are compared in order, so past and current sections must match both in keys
    // and in the order each list gives them.
    if (past != current) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the form of \"%1\" has gained or lost sections since version "
                                   "%2: it can be shown but not run as it was")
                        .arg(mSearch.Title())
                        .arg(version));
    }
    for (const std::shared_ptr<HostSection>& section : now) {
        const std::shared_ptr<HostSection> pastSection = PastSection(notebook, section->Key());
        for (const std::shared_ptr<HostFieldDef>& field : section->HostType()->Fields()) {
            // The join type cell stores nothing, so it has no past criteria to load.
            if (!field->HasComponent() ||
                field->ClassName() == FullClassName(QStringLiteral("JoinTypeField"))) {
                continue;
            }
            const std::shared_ptr<HostSectionCell> cell =
                pastSection->HistoryCell(field->Key(), version);
            pugi::xml_document document;
            pugi::xml_node parent = document.append_child("cell");
            // The history cell is terminated on both paths, so a failure while writing its XML
            // still ends it before rethrowing.
            try {
                cell->ComponentCell()->QVObject()->XMLAppendData(parent, QStringLiteral("storage"));
            } catch (...) {
                cell->Terminate();
                throw;
            }
            cell->Terminate();
            const pugi::xml_node element = parent.first_child();
            // When the past cell writes no element, the live cell keeps its current criteria.
            if (!element) continue;
            section->CellByFieldKey(field->Key())
                ->ComponentCell()
                ->SetData(QStringLiteral("xml"), DataArg(element));
        }
        pastSection->Terminate();
    }
}

}  // namespace qvsearch::host
