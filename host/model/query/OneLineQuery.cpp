/*
 * Turns one-line query text into form sections in three stages: QueryParser builds a syntax tree,
 * QueryNormalizer flattens it into an OR of ANDs capped at maxSections, and QueryCompiler either
 * recognizes the unannotated search or makes one SectionCriteria per AND. The query keeps the
 * zone, and AppendSections later hands it to each section's cells so their days are written in
 * that zone. A QueryError from any stage leaves Compile uncaught.
 */
#include "host/model/query/OneLineQuery.h"

#include <QDateTime>

#include "host/model/query/QueryCompiler.h"
#include "host/model/query/QueryNormalizer.h"
#include "host/model/query/QueryParser.h"

namespace qvsearch::host {

OneLineQuery OneLineQuery::Compile(const QString& text) { return Compile(text, Options()); }

OneLineQuery OneLineQuery::Compile(const QString& text, const Options& options) {
    // An invalid options.today becomes the current date as seen in options.zone, which can differ
    // from the system's local date near midnight.
    const QDate today = options.today.isValid()
                            ? options.today
                            : QDateTime::currentDateTime().toTimeZone(options.zone).date();
    const QueryNode root = QueryParser(text, today).Parse();
    const QueryNormalizer::Disjunction terms = QueryNormalizer(options.maxSections).Normalize(root);
    OneLineQuery query;
    query.mZone = options.zone;
    query.mUnannotated = QueryCompiler::IsUnannotated(terms);
    // Sections is not run for the unannotated search, so Sections() stays empty for it.
    if (!query.mUnannotated) query.mSections = QueryCompiler::Sections(terms);
    return query;
}

void OneLineQuery::AppendSections(pugi::xml_node form) const {
    if (mUnannotated) {
        pugi::xml_node section = form.append_child("section");
        section.append_attribute("name") = "Criteria";
        section.append_attribute("type") = "Unannotated Search";
        return;
    }
    for (size_t i = 0; i < mSections.size(); ++i) {
        pugi::xml_node section = form.append_child("section");
        // i is zero-based, so the sections are named "Criteria", "Criteria 2", "Criteria 3" and so
        // on.
        const QString name =
            i == 0 ? QStringLiteral("Criteria") : QStringLiteral("Criteria %1").arg(i + 1);
        section.append_attribute("name") = name.toStdString().c_str();
        section.append_attribute("type") = "Search Form";
        mSections[i].AppendCells(section, mZone);
    }
}

}  // namespace qvsearch::host
