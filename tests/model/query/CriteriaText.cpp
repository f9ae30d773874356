/*
 * Renders search criteria as one line for comparing with expected text. Each present criterion of
 * a section becomes "field comparison target", with days written as yyyy-MM-dd, and the parts are
 * joined by " AND ". The sections of a search are joined by " | ".
 */
#include "model/query/CriteriaText.h"

#include <QStringList>

namespace qvsearch::host {

QString Describe(const SectionCriteria& section) {
    QStringList parts;
    const auto text = [&](const char* field, const std::optional<SectionCriteria::Text>& c) {
        if (c)
            parts << QStringLiteral("%1 %2 %3").arg(QLatin1String(field), c->comparison, c->target);
    };
    const auto date = [&](const char* field, const std::optional<SectionCriteria::Date>& c) {
        if (c) {
            parts << QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(field), c->comparison,
                              c->day.toString(QStringLiteral("yyyy-MM-dd")));
        }
    };
    text("name", section.name);
    text("owner", section.owner);
    date("created", section.created);
    date("modified", section.modified);
    // A state criterion carries its as-of day after an @, as in "state is Approved @2024-06-30".
    // The fixed call order puts it between the dates and the type.
    if (section.state) {
        parts << QStringLiteral("state %1 %2 @%3")
                     .arg(section.state->name.comparison, section.state->name.target,
                          section.state->asOf.toString(QStringLiteral("yyyy-MM-dd")));
    }
    text("type", section.type);
    return parts.join(QStringLiteral(" AND "));
}

QString Describe(const SearchCriteria& criteria) {
    // An unannotated search is described by that one word, and any sections it holds are not
    // printed.
    if (criteria.unannotated) return QStringLiteral("unannotated");
    QStringList sections;
    for (const SectionCriteria& section : criteria.sections) sections << Describe(section);
    return sections.join(QStringLiteral(" | "));
}

}  // namespace qvsearch::host
