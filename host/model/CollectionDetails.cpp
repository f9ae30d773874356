/*
 * Builds a CollectionDetails for one collection. The name, type, owner and state come from the hit
 * list's own reading of the collection, so they match its columns. Two queries then fill the
 * versions and the live sections, and a third, only for a section hit, reads that one section by
 * key. Both section queries go through SectionOf, so their columns must stay in the order
 * kSections gives them.
 */
#include "host/model/CollectionDetails.h"

#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HitList.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("CollectionDetails");

// Maps a kSections row by position: key, position, name, type name, then the creating version. A
// null version_created leaves createdVersion empty.
CollectionDetails::Section SectionOf(const SqlResult::Row& row) {
    CollectionDetails::Section section;
    section.key = row.at(0).toInt();
    section.position = row.at(1).toInt();
    section.name = row.at(2).toString();
    section.type = row.at(3).toString();
    if (!row.at(4).isNull()) section.createdVersion = row.at(4).toInt();
    return section;
}

// The left join keeps a section that has no type row; its type then reads as an empty string.
const char* const kSections =
    "SELECT s.primary_key, s.position, s.name, sty.name, s.version_created"
    " FROM eln_sections s LEFT JOIN eln_section_types sty ON sty.primary_key = s.section_type_key";

}  // namespace

CollectionDetails CollectionDetails::Read(Framework& framework, int32_t collectionKey,
                                          std::optional<int32_t> sectionKey) {
    Database& database = framework.HostDatabase();
    const Params key{{QStringLiteral(":cKey"), collectionKey}};
    // The columns of the results list, read as the list reads them.
    std::optional<HitList::Row> row = HitList(framework).ReadCollection(collectionKey);
    // When the hit list finds no collection, nothing else is read and no partial details are
    // returned.
    if (!row) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("there is no collection %1 any more").arg(collectionKey));
    }
    CollectionDetails details;
    details.key = collectionKey;
    details.name = row->collection;
    details.type = row->type;
    details.owner = row->owner;
    details.state = row->state;

    // Left joins keep versions that have no user or transition, and their names read as empty
    // strings. Ordering by key after date places versions with the same date in the order their
    // keys give.
    const SqlResult versions = database.Run(
        QStringLiteral(
            "SELECT v.primary_key, v.action_date, u.login, u.first_name, u.last_name, tt.name,"
            " src.name, dst.name, v.annotation, v.annotation_required, v.description"
            " FROM qva_versions v"
            " LEFT JOIN eln_users u ON u.primary_key = v.user_key"
            " LEFT JOIN eln_transition_types tt ON tt.primary_key = v.transition_type_key"
            " LEFT JOIN eln_states src ON src.primary_key = tt.source_state_key"
            " LEFT JOIN eln_states dst ON dst.primary_key = tt.target_state_key"
            " WHERE v.collection_key = :cKey ORDER BY v.action_date, v.primary_key"),
        key, kSource + QStringLiteral(".Versions"));
    for (const SqlResult::Row& values : versions.Rows()) {
        Version version;
        version.key = values.at(0).toInt();
        version.date = values.at(1);
        version.user = values.at(2).toString();
        // For example, a first name "A" and an empty last name give "A ", which is trimmed to "A";
        // with neither name the result is empty.
        version.userName =
            QStringLiteral("%1 %2").arg(values.at(3).toString(), values.at(4).toString()).trimmed();
        version.transition = values.at(5).toString();
        version.fromState = values.at(6).toString();
        version.toState = values.at(7).toString();
        version.annotation = values.at(8).toString();
        version.annotationRequired = values.at(9).toInt() != 0;
        version.description = values.at(10).toString();
        details.versions.push_back(std::move(version));
    }

    // Only live sections are listed: a section whose version_deleted is set is left out.
    const SqlResult sections = database.Run(
        QLatin1String(kSections) +
            QStringLiteral(" WHERE s.collection_key = :cKey AND s.version_deleted IS NULL"
                           " ORDER BY s.position, s.primary_key"),
        key, kSource + QStringLiteral(".Sections"));
    for (const SqlResult::Row& values : sections.Rows()) {
        details.sections.push_back(SectionOf(values));
    }
    if (sectionKey) {
        // This query reads by key alone, without the collection and deletion filters used above,
        // so a deleted section is still found. An unknown key leaves section empty.
        const SqlResult section = database.Run(
            QLatin1String(kSections) + QStringLiteral(" WHERE s.primary_key = :sKey"),
            {{QStringLiteral(":sKey"), *sectionKey}}, kSource + QStringLiteral(".Section"), 1);
        if (!section.Rows().empty()) details.section = SectionOf(section.Rows().front());
    }
    return details;
}

}  // namespace qvsearch::host
