/*
 * Binds each notebook table to a bulk inserter with a fixed column list. Every Add call on an
 * inserter must pass its values in that column order. AddVersion and AddSection convert the row
 * structs into such value lists. Flush writes out whatever each inserter still holds.
 */
#include "host/demo/DemoTables.h"

#include <optional>

#include "host/demo/DemoCalendar.h"
#include "host/demo/DemoCollectionHistory.h"

namespace qvsearch::host {

namespace {
// An empty optional becomes a null QVariant, so the column is written as NULL.
QVariant OrNull(const std::optional<int32_t>& value) {
    return value ? QVariant(*value) : QVariant();
}
}  // namespace

// These column lists fix the value order for every Add call, so changing a list means changing
// every caller that fills that table.
DemoTables::DemoTables(Database& db)

    : users(db, "eln_users", {"primary_key", "login", "first_name", "last_name"}),
      groups(db, "eln_groups", {"primary_key", "name"}),
      members(db, "eln_group_members", {"group_key", "user_key"}),
      collections(db, "eln_collections",
                  {"section_set_key", "collection_type_key", "name", "owner_key"}),
      states(db, "eln_states", {"primary_key", "collection_type_key", "name", "position"}),
      transitions(
          db, "eln_transition_types",
          {"primary_key", "collection_type_key", "name", "source_state_key", "target_state_key"}),
      versions(db, "qva_versions",
               {"primary_key", "collection_key", "action_date", "user_key", "transition_type_key",
                "annotation", "annotation_required", "description"}),
      sectionTypes(db, "eln_section_types", {"primary_key", "name"}),
      fields(db, "eln_fields",
             {"primary_key", "section_type_key", "position", "name", "field_type", "class_name",
              "config_xml"}),
      sections(db, "eln_sections",
               {"primary_key", "collection_key", "section_type_key", "position", "name",
                "version_created", "version_deleted"}),
      grants(db, "eln_grants", {"collection_key", "grantee_key"}),
      searches(db, "eln_searches",
               {"primary_key", "collection_key", "title", "engine_class", "config_xml"}) {}

void DemoTables::AddVersion(int32_t collectionKey, const DemoVersionRow& v) {
    // The date is stored as UTC text from DemoCalendar. A null annotation becomes NULL rather than
    // an empty string, and the required flag is stored as 0 or 1. The summary's missing-annotation
    // count tests exactly these two columns.
    versions.Add({v.key, collectionKey, DemoCalendar::UtcText(v.at), v.userKey,
                  OrNull(v.transitionTypeKey), v.annotation.isNull() ? QVariant() : v.annotation,
                  v.annotationRequired ? 1 : 0, v.description});
}

void DemoTables::AddSection(int32_t collectionKey, const DemoSectionRow& s) {
    // A section that was never deleted gets NULL in version_deleted.
    sections.Add({s.key, collectionKey, s.sectionTypeKey, s.position, s.name, s.versionCreated,
                  OrNull(s.versionDeleted)});
}

void DemoTables::Flush() {
    // Each of the twelve inserters is flushed once, in the order of this list.
    for (BulkInserter* t : {&users, &groups, &members, &collections, &states, &transitions,
                            &versions, &sectionTypes, &fields, &sections, &grants, &searches}) {
        t->Flush();
    }
}

}  // namespace qvsearch::host
