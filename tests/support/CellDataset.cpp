/*
 * Inserts test rows straight into a notebook database through parameterised statements, one method
 * per table, and reads key sets back. Each Add method runs a single INSERT and checks nothing
 * about the keys it is given. Columns that do not vary in these tests, such as user key 1, section
 * type 1 and position 1, are written by the statements themselves, so callers pass only keys,
 * names and the values that differ. At builds the UTC instants that the version rows carry.
 */
#include "support/CellDataset.h"

#include "host/db/Database.h"

namespace qvsearch::test {

// A type is stored as a collection whose type key is its own key and whose owner is 0, e.g.
// AddType(3, "Sample") writes key 3 with type key 3.
void CellDataset::AddType(int32_t key, const QString& name) { AddCollection(key, key, name, 0); }

void CellDataset::AddCollection(int32_t key, int32_t typeKey, const QString& name,
                                int32_t ownerKey) {
    // The collection key goes into the section_set_key column.
    mDatabase.Execute(QStringLiteral("INSERT INTO eln_collections(section_set_key, "
                                     "collection_type_key, name, owner_key)"
                                     " VALUES(:key, :typeKey, :name, :ownerKey)"),
                      {{QStringLiteral(":key"), key},
                       {QStringLiteral(":typeKey"), typeKey},
                       {QStringLiteral(":name"), name},
                       {QStringLiteral(":ownerKey"), ownerKey}});
}

void CellDataset::AddState(int32_t key, int32_t typeKey, const QString& name, int32_t position) {
    mDatabase.Execute(QStringLiteral("INSERT INTO eln_states(primary_key, collection_type_key, "
                                     "name, position) VALUES(:key, :typeKey, :name, :position)"),
                      {{QStringLiteral(":key"), key},
                       {QStringLiteral(":typeKey"), typeKey},
                       {QStringLiteral(":name"), name},
                       {QStringLiteral(":position"), position}});
}

void CellDataset::AddTransition(int32_t key, int32_t typeKey, int32_t targetStateKey) {
    // A transition's name is generated from its target, e.g. target state 5 gives "to 5".
    mDatabase.Execute(
        QStringLiteral("INSERT INTO eln_transition_types(primary_key, collection_type_key, name, "
                       "target_state_key) VALUES(:key, :typeKey, :name, :target)"),
        {{QStringLiteral(":key"), key},
         {QStringLiteral(":typeKey"), typeKey},
         {QStringLiteral(":name"), QStringLiteral("to %1").arg(targetStateKey)},
         {QStringLiteral(":target"), targetStateKey}});
}

void CellDataset::AddVersion(int32_t key, int32_t collectionKey, const QDateTime& utc,
                             std::optional<int32_t> transitionKey, bool annotationRequired,
                             const std::optional<QString>& annotation) {
    // Every version is recorded as made by user key 1. A missing transition or annotation binds a
    // null QVariant of the column's type (Int or QString), so the backend receives a typed NULL.
    // annotationRequired is stored as 1 or 0.
    mDatabase.Execute(
        QStringLiteral("INSERT INTO qva_versions(primary_key, collection_key, action_date, "
                       "user_key, transition_type_key, annotation, annotation_required)"
                       " VALUES(:key, :collectionKey, :date, 1, :transition, :annotation, "
                       ":required)"),
        {{QStringLiteral(":key"), key},
         {QStringLiteral(":collectionKey"), collectionKey},
         {QStringLiteral(":date"), utc},
         {QStringLiteral(":transition"),
          transitionKey ? QVariant(*transitionKey) : QVariant(QMetaType(QMetaType::Int))},
         {QStringLiteral(":annotation"),
          annotation ? QVariant(*annotation) : QVariant(QMetaType(QMetaType::QString))},
         {QStringLiteral(":required"), annotationRequired ? 1 : 0}});
}

void CellDataset::AddSection(int32_t key, int32_t collectionKey, int32_t versionCreated) {
    // Every section has section type 1, position 1 and the name 'Search'; versionCreated links it
    // to the version that created it.
    mDatabase.Execute(QStringLiteral("INSERT INTO eln_sections(primary_key, collection_key, "
                                     "section_type_key, position, name, version_created)"
                                     " VALUES(:key, :collectionKey, 1, 1, 'Search', :created)"),
                      {{QStringLiteral(":key"), key},
                       {QStringLiteral(":collectionKey"), collectionKey},
                       {QStringLiteral(":created"), versionCreated}});
}

void CellDataset::AddField(int32_t key, const QString& name, const QString& configXml) {
    // Fields are fixed to section type 1, position 1 and one field type and class name; only the
    // key, name and config XML vary.
    mDatabase.Execute(QStringLiteral("INSERT INTO eln_fields(primary_key, section_type_key, "
                                     "position, name, field_type, class_name, config_xml)"
                                     " VALUES(:key, 1, 1, :name, 'CTypeDomain', "
                                     "'QVSearchEngine9.CTypeDomainField', :config)"),
                      {{QStringLiteral(":key"), key},
                       {QStringLiteral(":name"), name},
                       {QStringLiteral(":config"), configXml}});
}

std::set<int32_t> CellDataset::Keys(const QString& statement) {
    std::set<int32_t> keys;
    // The statement runs without parameters.
    const host::SqlResult result = mDatabase.Run(statement, {}, QStringLiteral("CellDataset.Keys"));
    // Only the first column is read, through toInt. The set drops duplicates and sorts, e.g. rows
    // 4, 2, 4 give {2, 4}.
    for (const host::SqlResult::Row& row : result.Rows()) keys.insert(row[0].toInt());
    return keys;
}

QDateTime At(int year, int month, int day, int hour, int minute, int second) {
    // The value is always built with Qt::UTC. Parts that form an invalid date or time give an
    // invalid QDateTime.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

}  // namespace qvsearch::test
