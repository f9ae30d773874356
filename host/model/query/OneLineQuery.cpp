#include "host/model/query/OneLineQuery.h"

#include <QDateTime>

#include "host/model/query/QueryCompiler.h"
#include "host/model/query/QueryNormalizer.h"
#include "host/model/query/QueryParser.h"

namespace qvsearch::host {

OneLineQuery OneLineQuery::Compile(const QString& text) { return Compile(text, Options()); }

OneLineQuery OneLineQuery::Compile(const QString& text, const Options& options) {
    const QDate today = options.today.isValid()
                            ? options.today
                            : QDateTime::currentDateTime().toTimeZone(options.zone).date();
    const QueryNode root = QueryParser(text, today).Parse();
    const QueryNormalizer::Disjunction terms = QueryNormalizer(options.maxSections).Normalize(root);
    OneLineQuery query;
    query.mCriteria.zone = options.zone;
    query.mCriteria.unannotated = QueryCompiler::IsUnannotated(terms);
    if (!query.mCriteria.unannotated) query.mCriteria.sections = QueryCompiler::Sections(terms);
    return query;
}

}  // namespace qvsearch::host
