/*
 * Writes the criteria rows for the first two demo searches. Each search's rows are written inside
 * one database action, opened on that search's collection for keys.userKey. Field keys are looked
 * up in keys.searchFormFields by full component class name. Each helper inserts one row into one
 * criteria table. Dates and biases are formatted into the statement text as SQL literals, and the
 * other values are bound as parameters.
 */
#include "host/demo/DemoSearchCriteria.h"

#include <QDateTime>

#include "host/db/Database.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/CriteriaWords.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

// These are the full class names as FullClassName returns them, and they serve as the lookup keys
// into searchFormFields.
const QString kCollectionQueryField = FullClassName(QStringLiteral("CollectionQueryFactory"));
const QString kStateField = FullClassName(QStringLiteral("StateQueryField"));
const QString kTypeField = FullClassName(QStringLiteral("CollectionTypeField"));

// The UTC instant of a local date-time with its bias (UTC = local + bias minutes).
QDateTime Utc(int year, int month, int day, int16_t bias) {
    // For example, bias -120 on 2024-06-30 gives 2024-06-29 22:00 UTC, because midnight is shifted
    // by -7200 seconds.
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC).addSecs(bias * 60);
}

// The row is marked as a search and compares the type name using kComparisonIs.
void WriteTypeQuery(Database& db, int32_t section, int32_t field, const QString& typeName) {
    db.Execute(QStringLiteral("INSERT INTO eln_collection_type_queries(section_key, field_key, "
                              "is_search, name_comparison, target_name) "
                              "VALUES(:sKey, :fKey, 1, :comparison, :target)"),
               {{QStringLiteral(":sKey"), section},
                {QStringLiteral(":fKey"), field},
                {QStringLiteral(":comparison"), QString(kComparisonIs)},
                {QStringLiteral(":target"), typeName}});
}

void WriteStateQuery(Database& db, int32_t section, int32_t field, const QString& stateName,
                     const QDateTime& utc, int16_t bias) {
    // The date literal and the bias are spliced in through arg, while the section, the field and
    // the state name are bound. The comparison is always the literal 'is'.
    db.Execute(QStringLiteral("INSERT INTO eln_state_queries(section_key, field_key, is_search, "
                              "name_comparison, target_name, target_date, time_zone_bias) "
                              "VALUES(:sKey, :fKey, 1, 'is', :target, %1, %2)")
                   .arg(db.SqlLiteral(utc, false))
                   .arg(bias),
               {{QStringLiteral(":sKey"), section},
                {QStringLiteral(":fKey"), field},
                {QStringLiteral(":target"), stateName}});
}

void WriteOwnerQuery(Database& db, int32_t section, int32_t field, const QString& lastName,
                     const QDateTime& createdAfterUtc, int16_t bias) {
    // Only the owner-name and creation-date parts are switched on. The name and modified-date
    // parts are off, with NULL targets and a NULL modified bias.
    db.Execute(QStringLiteral(
                   "INSERT INTO eln_collection_queries(section_key, field_key, "
                   "is_name_search, name_comparison, name_target, "
                   "is_owners_name_search, owners_name_comparison, owners_name_target, "
                   "is_creation_date_search, creation_date_comparison, creation_date_target, "
                   "creation_target_time_zone_bias, "
                   "is_modified_date_search, modified_date_comparison, modified_date_target, "
                   "modified_target_time_zone_bias) "
                   "VALUES(:sKey, :fKey, 0, 'is', NULL, 1, 'is', :owner, 1, 'is after', %1, %2, "
                   "0, 'is', NULL, NULL)")
                   .arg(db.SqlLiteral(createdAfterUtc, false))
                   .arg(bias),
               {{QStringLiteral(":sKey"), section},
                {QStringLiteral(":fKey"), field},
                {QStringLiteral(":owner"), lastName}});
}

}  // namespace

void DemoSearchCriteria::Write(Database& database, const DemoSearchKeys& keys) {
    // With fewer than two searches nothing is written at all, not even the first search's rows.
    if (keys.searches.size() < 2) {
        return;
    }
    // at throws if a class has no field key, and the throw then ends the current action through
    // inAction's catch.
    const auto field = [&keys](const QString& className) {
        return keys.searchFormFields.at(className);
    };
    // Runs write between BeginAction and EndAction. On any exception the action is ended before
    // rethrowing, so the action opened here is not left open.
    const auto inAction = [&](int32_t collection, const auto& write) {
        database.BeginAction(collection, keys.userKey, QStringLiteral("Set the search criteria"));
        try {
            write();
        } catch (...) {
            database.EndAction();
            throw;
        }
        database.EndAction();
    };

    // The first search gets three rows in one action: type and state in its first section, and
    // owner with creation date in its second. at(1) throws if the search has only one section.
    const DemoSearchKeys::Search& collectionSearch = keys.searches[0];
    inAction(collectionSearch.collectionKey, [&] {
        const int32_t approved = collectionSearch.sectionKeys.at(0);
        WriteTypeQuery(database, approved, field(kTypeField), QStringLiteral("Experiment"));
        WriteStateQuery(database, approved, field(kStateField), QStringLiteral("Approved"),
                        Utc(2024, 6, 30, -120), -120);
        WriteOwnerQuery(database, collectionSearch.sectionKeys.at(1), field(kCollectionQueryField),
                        QStringLiteral("O'Brien"), Utc(2023, 1, 1, -60), -60);
    });

    // The second search gets a single state row in its first section, and searches beyond the
    // second get no rows.
    const DemoSearchKeys::Search& sectionSearch = keys.searches[1];
    inAction(sectionSearch.collectionKey, [&] {
        WriteStateQuery(database, sectionSearch.sectionKeys.at(0), field(kStateField),
                        QStringLiteral("Closed"), Utc(2025, 1, 1, 300), 300);
    });
}

}  // namespace qvsearch::host
