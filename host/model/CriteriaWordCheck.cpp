/*
 * Checks every stored state or collection type word of a search against the names in the notebook,
 * and writes a warning sentence for each word that matches none. For each kind in kKinds, Warnings
 * reads the active criteria of the search's collection from live sections. Only when there are any
 * does it read the kind's names and test each word against them with Matches.
 */
#include "host/model/CriteriaWordCheck.h"

#include <algorithm>

#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostSearch.h"

namespace qvsearch::host {

namespace {

// Both sides are lower-cased, so "APPR" starts "Approved". Any comparison other than the three
// named ones, "is" included, falls back to whole-name equality.
bool Matches(const QString& comparison, const QString& word, const QString& name) {
    const QString target = word.toLower();
    const QString candidate = name.toLower();
    if (comparison == QLatin1String("contains")) return candidate.contains(target);
    if (comparison == QLatin1String("starts with")) return candidate.startsWith(target);
    if (comparison == QLatin1String("ends with")) return candidate.endsWith(target);
    return candidate == target;
}

struct WordKind {
    const char* criteria;  // the criteria table
    const char* names;     // the names the word must match
    const char* what;      // "state", "collection type"
};

// Each entry pairs a criteria table with the query for the names its words refer to. Warnings
// walks the entries in this order, so state warnings come before collection type warnings.
const WordKind kKinds[] = {
    {"eln_state_queries", "SELECT name FROM eln_states", "state"},
    {"eln_collection_type_queries", "SELECT name FROM eln_collection_types", "collection type"},
};

}  // namespace

QStringList CriteriaWordCheck::Warnings(HostSearch& search) {
    Database& database = mFramework.HostDatabase();
    QStringList warnings;
    for (const WordKind& kind : kKinds) {
        const SqlResult criteria = database.Run(
            QStringLiteral(
                "SELECT s.name, q.name_comparison, q.target_name FROM %1 q, eln_sections s"
                " WHERE q.section_key = s.primary_key AND s.collection_key = %2"
                " AND s.version_deleted IS NULL AND q.is_search = 1"
                " ORDER BY s.position, s.primary_key")
                .arg(QString::fromLatin1(kind.criteria))
                .arg(search.CollectionKey()),
            {}, QStringLiteral("CriteriaWordCheck.Warnings"));
        // With no criteria of this kind, the names query is not run at all.
        if (criteria.Rows().empty()) continue;
        const SqlResult known =
            database.Run(QString::fromLatin1(kind.names), {}, QStringLiteral("CriteriaWordCheck"));
        QStringList names;
        for (const SqlResult::Row& row : known.Rows()) names << row.at(0).toString();
        for (const SqlResult::Row& row : criteria.Rows()) {
            const QString comparison = row.at(1).toString();
            const QString word = row.at(2).toString();
            const bool found = std::any_of(names.begin(), names.end(), [&](const QString& name) {
                return Matches(comparison, word, name);
            });
            if (found) continue;
            // %1 appears twice and takes the kind both times; %2 is the word and %3 the section's
            // name.
            warnings << QStringLiteral(
                            "the %1 \"%2\" in the section \"%3\" matches no %1 of the "
                            "notebook")
                            .arg(QString::fromLatin1(kind.what), word, row.at(0).toString());
        }
    }
    return warnings;
}

}  // namespace qvsearch::host
