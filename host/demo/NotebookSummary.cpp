/*
 * Measures a written notebook with one COUNT query per figure and formats the results as aligned
 * text. Read fills every field from the database. ToText only formats what Read stored, so Read
 * must come first.
 */
#include "host/demo/NotebookSummary.h"

#include <QLocale>
#include <QStringList>

#include "host/db/Database.h"
#include "host/demo/DemoWorkflows.h"

namespace qvsearch::host {

namespace {

int64_t Count(Database& database, const QString& statement, const Params& params = {}) {
    // The single query result is converted to a 64-bit count, and toLongLong yields 0 if the value
    // cannot be converted.
    return database.ParameterQueryValue(statement, params).toLongLong();
}

}  // namespace

NotebookSummary NotebookSummary::Read(Database& database) {
    NotebookSummary s;
    s.users = Count(database, QStringLiteral("SELECT COUNT(*) FROM eln_users"));
    s.groups = Count(database, QStringLiteral("SELECT COUNT(*) FROM eln_groups"));
    s.collectionTypes =
        Count(database, QStringLiteral("SELECT COUNT(*) FROM eln_collection_types"));
    // Collections are counted through qvv_collections, while the other counts read the eln_ and
    // qva_ tables directly.
    s.collections = Count(database, QStringLiteral("SELECT COUNT(*) FROM qvv_collections"));
    // Person collections are matched by type name through eln_collection_types, so the count does
    // not depend on the Person type's key.
    s.ownerCollections = Count(
        database,
        QStringLiteral("SELECT COUNT(*) FROM qvv_collections WHERE collection_type_key IN "
                       "(SELECT section_set_key FROM eln_collection_types WHERE name = :name)"),
        {{QStringLiteral(":name"), DemoWorkflows::OwnerTypeName()}});
    s.sections = Count(database, QStringLiteral("SELECT COUNT(*) FROM eln_sections"));
    // Only sections with a deleting version are counted here, and the live ones are the remainder
    // of the total.
    s.deletedSections = Count(
        database,
        QStringLiteral("SELECT COUNT(*) FROM eln_sections WHERE version_deleted IS NOT NULL"));
    s.versions = Count(database, QStringLiteral("SELECT COUNT(*) FROM qva_versions"));
    s.stateTransitions = Count(
        database,
        QStringLiteral("SELECT COUNT(*) FROM qva_versions WHERE transition_type_key IS NOT NULL"));
    // This counts versions that needed an annotation but store NULL. An annotation written as an
    // empty string would not be counted.
    s.missingAnnotations =
        Count(database, QStringLiteral("SELECT COUNT(*) FROM qva_versions "
                                       "WHERE annotation_required = 1 AND annotation IS NULL"));
    s.grants = Count(database, QStringLiteral("SELECT COUNT(*) FROM eln_grants"));
    s.searches = Count(database, QStringLiteral("SELECT COUNT(*) FROM eln_searches"));
    // Only fields that carry a class name are counted.
    s.searchFields = Count(
        database, QStringLiteral("SELECT COUNT(*) FROM eln_fields WHERE class_name IS NOT NULL"));
    return s;
}

QString NotebookSummary::ToText() const {
    // The English locale groups thousands with commas whatever the system locale, so 12345 is
    // shown as 12,345.
    const QLocale locale(QLocale::English);
    const auto n = [&locale](int64_t value) {
        return locale.toString(static_cast<qlonglong>(value));
    };
    QStringList lines;
    const auto line = [&lines](const QString& label, const QString& value,
                               const QString& note = QString()) {
        // The label is padded to 20 characters and the value right-aligned in 12, so "Users" and
        // "1,234" fill 32 characters before any note. Longer text is not truncated.
        QString text = label.leftJustified(20) + value.rightJustified(12);
        // A note is added in parentheses only when it is not empty.
        if (!note.isEmpty()) text += QStringLiteral("  (") + note + QLatin1Char(')');
        lines << text;
    };
    line(QStringLiteral("Users"), n(users), QStringLiteral("%1 groups").arg(n(groups)));
    line(QStringLiteral("Collection types"), n(collectionTypes));
    line(QStringLiteral("Collections"), n(collections),
         QStringLiteral("%1 of them people").arg(n(ownerCollections)));
    line(QStringLiteral("Sections"), n(sections),
         QStringLiteral("%1 deleted").arg(n(deletedSections)));
    line(QStringLiteral("Versions"), n(versions),
         QStringLiteral("%1 state transitions, %2 missing an annotation")
             .arg(n(stateTransitions), n(missingAnnotations)));
    line(QStringLiteral("Grants"), n(grants));
    line(QStringLiteral("Searches"), n(searches),
         QStringLiteral("%1 search fields").arg(n(searchFields)));
    // Lines are joined with newlines and no trailing newline.
    return lines.join(QLatin1Char('\n'));
}

}  // namespace qvsearch::host
