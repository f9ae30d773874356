/*
 * Expand walks the tree carrying a negated flag instead of building NOT nodes. Each NOT flips the
 * flag, AND and OR swap under it, and a negated term becomes the alternatives from Negate. Either
 * concatenates its operands' ANDs. Both takes their cross product, starting from one empty AND.
 * CheckSize runs before each combining step, so growth is stopped at the operand that would push
 * the count past mMaxSections.
 */
#include "host/model/query/QueryNormalizer.h"

#include "host/model/query/QueryError.h"

namespace qvsearch::host {

std::vector<QueryTerm> QueryNormalizer::Negate(const QueryTerm& term) {
    // Only date terms have a complement the criteria can say.
    if (!term.IsDate()) {
        const QString why =
            term.field == QueryTerm::Field::kUnannotated
                ? QStringLiteral("the unannotated search has no opposite")
                : QStringLiteral(
                      "a %1 criterion compares with is, contains, starts with or "
                      "ends with and has no negation; only created and modified can "
                      "be negated")
                      .arg(QueryTerm::FieldName(term.field));
        throw QueryError(term.column,
                         QStringLiteral("NOT cannot apply to \"%1\": %2").arg(term.written, why));
    }
    // The days before the interval and the days after it.
    std::vector<QueryTerm> complement;
    // created=2024-03-05 (from and to both 03-05) gives to 2024-03-04 and from 2024-03-06, which
    // are two alternatives. created>=2024-03-05 gives only the first.
    if (term.from) {
        // Copies keep the field, column and written text, so later errors still point at the
        // original term.
        QueryTerm before = term;
        before.from.reset();
        before.to = term.from->addDays(-1);
        complement.push_back(before);
    }
    if (term.to) {
        QueryTerm after = term;
        after.to.reset();
        after.from = term.to->addDays(1);
        complement.push_back(after);
    }
    return complement;
}

QueryNormalizer::Disjunction QueryNormalizer::Normalize(const QueryNode& root) const {
    return Expand(root, false);
}

void QueryNormalizer::CheckSize(size_t size, qsizetype column) const {
    if (size > static_cast<size_t>(mMaxSections)) {
        throw QueryError(column, QStringLiteral("the query would make more than %1 sections "
                                                "(an AND of ORs multiplies them); simplify it")
                                     .arg(mMaxSections));
    }
}

QueryNormalizer::Disjunction QueryNormalizer::Either(const std::vector<Disjunction>& parts,
                                                     const QueryNode& node) const {
    Disjunction all;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Disjunction& part = parts[i];
        // The running total is checked before appending, and the error names the column of the
        // operand whose part overflows.
        CheckSize(all.size() + part.size(), node.operands[i].column);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

QueryNormalizer::Disjunction QueryNormalizer::Both(const std::vector<Disjunction>& parts,
                                                   const QueryNode& node) const {
    // Starting from one empty AND makes the first step yield the first part itself. (a OR b) AND
    // (c OR d) gives ac, ad, bc and bd.
    Disjunction product{Conjunction{}};
    for (size_t i = 0; i < parts.size(); ++i) {
        const Disjunction& part = parts[i];
        // With six operands of two alternatives each and a cap of 32, the fifth operand brings the
        // product to 32, and the sixth would make it 64 and raises at that operand.
        CheckSize(product.size() * part.size(), node.operands[i].column);
        Disjunction next;
        next.reserve(product.size() * part.size());
        for (const Conjunction& left : product) {
            for (const Conjunction& right : part) {
                Conjunction both = left;
                both.insert(both.end(), right.begin(), right.end());
                next.push_back(std::move(both));
            }
        }
        product = std::move(next);
    }
    return product;
}

QueryNormalizer::Disjunction QueryNormalizer::Expand(const QueryNode& node, bool negated) const {
    switch (node.kind) {
        case QueryNode::Kind::kTerm: {
            if (!negated) return {Conjunction{node.term}};
            Disjunction alternatives;
            for (const QueryTerm& term : Negate(node.term)) alternatives.push_back({term});
            return alternatives;
        }
        case QueryNode::Kind::kNot:
            return Expand(node.operands.front(), !negated);
        case QueryNode::Kind::kAnd:
        case QueryNode::Kind::kOr: {
            std::vector<Disjunction> parts;
            for (const QueryNode& operand : node.operands) {
                parts.push_back(Expand(operand, negated));
            }
            // NOT (a AND b) is NOT a OR NOT b, and NOT (a OR b) is NOT a AND NOT b.
            const bool isAnd = (node.kind == QueryNode::Kind::kAnd) != negated;
            return isAnd ? Both(parts, node) : Either(parts, node);
        }
    }
    return {};
}

}  // namespace qvsearch::host
