/*
 * Moves notebook data between a notebook database and the oracle's in-memory Notebook. Read runs
 * one SELECT per table and fills the Notebook's keyed members row by row, turning NULL columns
 * into empty optionals and stored dates into UTC values. SearchFormDomain fetches the
 * configuration XML of a domain field on the "Search Form" section type and returns the collection
 * type keys listed in it. Both work only through the database given to the constructor and issue
 * nothing but queries.
 */
#include "oracle/NotebookReader.h"

#include <QString>
#include <memory>
#include <pugixml.hpp>

#include "qvsearch/IQVDatabase.h"
#include "qvsearch/Types.h"

namespace qvsearch::oracle {
namespace {

// NULL becomes nullopt; any other value goes through QVariant::toInt, so text that is not a number
// reads as 0.
std::optional<int32_t> OptionalInt(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    return value.toInt();
}

// SQLite hands dates back as the stored text, PostgreSQL as a date-time; both are UTC.
QDateTime UtcDate(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime date = value.toDateTime();
        // Takes the date and time fields as they are and relabels them UTC rather than converting
        // from whatever spec the driver attached, so the stored clock reading is never shifted.
        return QDateTime(date.date(), date.time(), Qt::UTC);
    }
    // Text must match this exact format, e.g. "2024-03-31 00:59:59"; anything else yields an
    // invalid QDateTime, which stays invalid after the spec is set.
    QDateTime date = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    date.setTimeSpec(Qt::UTC);
    return date;
}

// Walks every row of one query, passing the handler the recordset positioned on the current row,
// then closes it; the handler must read what it needs before returning, since the cursor moves on.
template <typename Handler>
void ForEachRow(IQVDatabase& database, const QString& sql, Handler handler) {
    const std::shared_ptr<IQVRecordset> rows = database.OpenRecordset(sql);
    for (; !rows->AtEnd(); rows->MoveNext()) handler(*rows);
    rows->Close();
}

}  // namespace

Notebook NotebookReader::Read(int32_t ownerTypeKey) {
    Notebook notebook;
    notebook.ownerTypeKey = ownerTypeKey;
    // Looks up a column of the current row by its Latin-1 name.
    const auto field = [](const IQVRecordset& row, const char* name) {
        return row.Field(QString::fromLatin1(name));
    };
    ForEachRow(mDatabase, QStringLiteral("SELECT primary_key, login, last_name FROM eln_users"),
               [&](const IQVRecordset& row) {
                   const int32_t key = field(row, "primary_key").toInt();
                   // The maps are keyed by primary key, so if a key came back twice the later row
                   // would replace the earlier one.
                   notebook.users[key] = Notebook::User{key, field(row, "login").toString(),
                                                        field(row, "last_name").toString()};
               });
    ForEachRow(mDatabase, QStringLiteral("SELECT primary_key, name FROM eln_groups"),
               [&](const IQVRecordset& row) {
                   notebook.groups[field(row, "primary_key").toInt()] =
                       field(row, "name").toString();
               });
    ForEachRow(mDatabase, QStringLiteral("SELECT group_key, user_key FROM eln_group_members"),
               [&](const IQVRecordset& row) {
                   notebook.groupMembers.insert(
                       {field(row, "group_key").toInt(), field(row, "user_key").toInt()});
               });
    ForEachRow(mDatabase, QStringLiteral("SELECT collection_key, grantee_key FROM eln_grants"),
               [&](const IQVRecordset& row) {
                   notebook.grants.insert(
                       {field(row, "collection_key").toInt(), field(row, "grantee_key").toInt()});
               });
    ForEachRow(mDatabase,
               QStringLiteral("SELECT section_set_key, collection_type_key, name, owner_key"
                              " FROM eln_collections"),
               [&](const IQVRecordset& row) {
                   const int32_t key = field(row, "section_set_key").toInt();
                   notebook.collections[key] = Notebook::Collection{
                       key, field(row, "collection_type_key").toInt(),
                       field(row, "name").toString(), field(row, "owner_key").toInt()};
               });
    ForEachRow(mDatabase,
               QStringLiteral("SELECT primary_key, collection_key, version_created, version_deleted"
                              " FROM eln_sections"),
               [&](const IQVRecordset& row) {
                   const int32_t key = field(row, "primary_key").toInt();
                   // A NULL version_deleted leaves the section alive; a number is the version that
                   // deleted it.
                   notebook.sections[key] =
                       Notebook::Section{key, field(row, "collection_key").toInt(),
                                         field(row, "version_created").toInt(),
                                         OptionalInt(field(row, "version_deleted"))};
               });
    ForEachRow(
        mDatabase,
        QStringLiteral("SELECT primary_key, collection_key, action_date, user_key,"
                       " transition_type_key, annotation, annotation_required"
                       " FROM qva_versions"),
        [&](const IQVRecordset& row) {
            const int32_t key = field(row, "primary_key").toInt();
            const QVariant annotation = field(row, "annotation");
            // A NULL annotation stays nullopt while empty text is a present annotation, the same
            // distinction the writer binds; annotation_required counts as true for any nonzero
            // value.
            notebook.versions[key] = Notebook::Version{
                key,
                field(row, "collection_key").toInt(),
                UtcDate(field(row, "action_date")),
                field(row, "user_key").toInt(),
                OptionalInt(field(row, "transition_type_key")),
                annotation.isNull() ? std::nullopt : std::optional<QString>(annotation.toString()),
                field(row, "annotation_required").toInt() != 0};
        });
    ForEachRow(mDatabase,
               QStringLiteral("SELECT primary_key, collection_type_key, name, position"
                              " FROM eln_states"),
               [&](const IQVRecordset& row) {
                   const int32_t key = field(row, "primary_key").toInt();
                   notebook.states[key] = Notebook::State{
                       key, field(row, "collection_type_key").toInt(),
                       field(row, "name").toString(), field(row, "position").toInt()};
               });
    ForEachRow(mDatabase,
               QStringLiteral("SELECT primary_key, collection_type_key, name, source_state_key,"
                              " target_state_key FROM eln_transition_types"),
               [&](const IQVRecordset& row) {
                   const int32_t key = field(row, "primary_key").toInt();
                   notebook.transitionTypes[key] = Notebook::TransitionType{
                       key, field(row, "collection_type_key").toInt(),
                       field(row, "name").toString(), OptionalInt(field(row, "source_state_key")),
                       field(row, "target_state_key").toInt()};
               });
    return notebook;
}

// MIN picks a single config, the smallest text, when several domain fields match; LIKE keeps class
// names ending in CTypeDomainField, such as the writer's QVSearchEngine9.CTypeDomainField.
std::vector<int32_t> NotebookReader::SearchFormDomain() {
    const QString xml =
        mDatabase
            .ParameterQueryValue(QStringLiteral("SELECT MIN(f.config_xml) FROM eln_fields f, "
                                                "eln_section_types t WHERE "
                                                "f.section_type_key = t.primary_key AND "
                                                "t.name = 'Search Form' AND f.class_name LIKE "
                                                "'%CTypeDomainField'"),
                                 {})
            .toString();
    // With no matching row the text is empty, parsing yields no root element, the loop below adds
    // nothing and the result is an empty vector.
    pugi::xml_document document;
    document.load_string(xml.toStdString().c_str());
    std::vector<int32_t> keys;
    for (const pugi::xml_node type : document.document_element().children("collectionType")) {
        // Each collectionType child of the root adds its key attribute in document order, e.g.
        // <cTypeDomainField><collectionType key="3"/><collectionType key="5"/></cTypeDomainField>
        // gives {3, 5}; a missing or non-numeric key reads as 0.
        keys.push_back(type.attribute("key").as_int());
    }
    return keys;
}

}  // namespace qvsearch::oracle
