/*
 * Turns a search form into the SQL text of one search. Each section of the form gives one SELECT,
 * built from the clauses its cells add, with their parameters going into the shared command, and
 * the sections' SELECTs are joined with UNION. GatherConditions collects the cells' clauses per
 * level and Intersect combines them for the database kind. SectionLevelSelect or
 * CollectionLevelSelect then wraps them into a SELECT shaped for the join type that HitListWriter
 * runs it with.
 */
#include "engine/SearchStatement.h"

#include <exception>
#include <memory>

#include "cells/CollectionRowCondition.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVHostModel.h"
#include "qvsearch/IQVSectionCell.h"
#include "qvsearch/Types.h"

namespace qvsearch {

namespace {

// The error of a cell's SetClause, located at the cell's class.
Error SetClauseError(const QString& typeName, int32_t number, const QString& source,
                     const QString& description) {
    // Example: a cell type T whose call raised source S gives the source "T.SetClause/S" and a
    // description starting "while calling T.SetClause: "; the error number is kept.
    const QString where = typeName + QStringLiteral(".SetClause");
    return {number, where + QLatin1Char('/') + source,
            QStringLiteral("while calling ") + where + QStringLiteral(": ") + description};
}

// Runs call, a request to a cell, with its errors located at the cell's SetClause.
template <typename Call>
void AtSetClause(const QString& typeName, Call&& call) {
    // Error is caught first, so its own number and source are kept. Any other standard exception
    // takes the object error number and its what() text, and other thrown types pass through
    // unchanged.
    try {
        call();
    } catch (const Error& error) {
        throw SetClauseError(typeName, error.Number(), error.Source(), error.Description());
    } catch (const std::exception& error) {
        throw SetClauseError(typeName, Error::kObjectError, QString(),
                             QString::fromLocal8Bit(error.what()));
    }
}

// Asks the cell object for its clause: in a section search a section-level cell answers into
// sectionClause; otherwise a collection-level cell answers into collectionClause. Objects that
// are neither (the join type cell, a plain text cell) leave both empty.
void AskCell(const std::shared_ptr<IQVUnknown>& object, bool sectionSearch, IQVCommand& command,
             QString& collectionClause, QString& sectionClause) {
    // A section search looks for the section interface, and that interface wins when an object
    // implements both. A collection search never looks for it, so only collection cells answer
    // there.
    const auto collectionCell = QueryInterface<IQVCollectionQueryCell>(object);
    const auto sectionCell = sectionSearch ? QueryInterface<IQVSectionQueryCell>(object) : nullptr;
    if (!collectionCell && !sectionCell) return;
    AtSetClause(object->TypeName(), [&]() {
        if (sectionCell) {
            sectionCell->SetClause(command, sectionClause);
        } else {
            collectionCell->SetClause(command, collectionClause);
        }
    });
}

// The row condition of a component cell, its errors located as those of its SetClause.
QString RowCondition(CollectionRowCondition& cell, const QString& typeName) {
    QString condition;
    AtSetClause(typeName,
                [&]() { condition = cell.RowCondition(QStringLiteral("QVV_collections")); });
    return condition;
}

}  // namespace

// Holds the context by reference, so the context must outlive every call on this object.
SearchStatement::SearchStatement(const SearchContext& context) : mContext(context) {}

// status is overwritten as each cell is asked, so on an error it names the cell in progress. An
// empty result means no section gave a condition; HitListWriter::Write requires a non-empty
// statement.
QString SearchStatement::Build(IQVForm& form, IQVCommand& command, QString& status) const {
    QString statement;
    const int32_t sectionCount = form.SectionCount();
    for (int32_t position = 1; position <= sectionCount; ++position) {
        const std::shared_ptr<IQVSection> section = form.Section(position);
        if (!section) throw Error::MissingObject(QStringLiteral("IQVForm.Section"));
        const QString select = SectionSelect(*section, command, status);
        // A section whose cells give no condition adds nothing, rather than a SELECT of every row.
        if (select.isEmpty()) continue;
        // Conditions within a section combine with AND or INTERSECT, and sections combine with
        // UNION, so a hit must match all conditions of at least one section. Every SELECT has the
        // same column list, as UNION requires.
        if (!statement.isEmpty()) statement += QStringLiteral(" UNION ");
        statement += select;
    }
    return statement;
}

QString SearchStatement::SectionSelect(IQVSection& section, IQVCommand& command,
                                       QString& status) const {
    const Conditions conditions = GatherConditions(section, command, status);
    return mContext.sectionSearch ? SectionLevelSelect(conditions)
                                  : CollectionLevelSelect(conditions);
}

void SearchStatement::Intersect(QString& condition, const QString& clause,
                                const QString& keyColumn) const {
    // Example with clauses A then B: kind 1 gives "(A) INTERSECT (B)", while other kinds give "k
    // IN (A) AND k IN (B)" with k the key column. Either way each clause must select that single
    // key.
    if (mContext.setOperators) {
        if (!condition.isEmpty()) condition += QStringLiteral(" INTERSECT ");
        condition += QLatin1Char('(') + clause + QLatin1Char(')');
    } else {
        if (!condition.isEmpty()) condition += QStringLiteral(" AND ");
        condition += keyColumn + QStringLiteral(" IN (") + clause + QLatin1Char(')');
    }
}

SearchStatement::Conditions SearchStatement::GatherConditions(IQVSection& section,
                                                              IQVCommand& command,
                                                              QString& status) const {
    const bool sectionSearch = mContext.sectionSearch;
    Conditions conditions;
    const std::shared_ptr<IQVSectionType> sectionType = section.SectionType();
    if (!sectionType) throw Error::MissingObject(QStringLiteral("IQVSection.SectionType"));
    const int32_t fieldCount = sectionType->FieldCount();
    for (int32_t position = 1; position <= fieldCount; ++position) {
        // Fields are visited in the section type's order, starting from 1; a missing cell raises
        // the missing-object error.
        const std::shared_ptr<IQVHostSectionCell> cell = section.Cell(sectionType->Field(position));
        if (!cell) throw Error::MissingObject(QStringLiteral("IQVSection.Cell"));
        const std::shared_ptr<IQVFieldDef> cellField = cell->Field();
        if (!cellField) throw Error::MissingObject(QStringLiteral("IQVHostSectionCell.Field"));
        // Set before the cell is asked, so an error raised from the cell is reported with this
        // step.
        status = QStringLiteral("getting where clause of cell \"") + cellField->Name() +
                 QLatin1Char('"');

        // In a collection search the component's own cells of a condition on the searched row
        // give it as such; their clauses would select the same keys.
        const auto rowCell =
            sectionSearch ? nullptr : QueryInterface<CollectionRowCondition>(cell->Object());
        // Row conditions go straight into the WHERE clause, and such a cell is not asked for a
        // clause. A section search never takes this path, since rowCell is null there.
        if (rowCell) {
            const QString condition = RowCondition(*rowCell, cell->Object()->TypeName());
            if (!condition.isEmpty()) {
                if (!conditions.row.isEmpty()) conditions.row += QStringLiteral(" AND ");
                conditions.row += condition;
            }
            continue;
        }

        QString collectionClause;
        QString sectionClause;
        AskCell(cell->Object(), sectionSearch, command, collectionClause, sectionClause);

        if (!collectionClause.isEmpty()) {
            // The key column is the one the outer SELECT writes as the collection key:
            // QVV_search_sections.collection_key for sections, QVV_collections.section_set_key for
            // collections.
            Intersect(conditions.collection, collectionClause,
                      sectionSearch ? QStringLiteral("QVV_search_sections.collection_key")
                                    : QStringLiteral("QVV_collections.section_set_key"));
        } else if (!sectionClause.isEmpty()) {
            // Only a section search gets here, since AskCell fills sectionClause only then.
            Intersect(conditions.section, sectionClause,
                      QStringLiteral("QVV_search_sections.section_key"));
        }
    }
    return conditions;
}

QString SearchStatement::SectionLevelSelect(const Conditions& conditions) const {
    const bool setOperators = mContext.setOperators;
    // No condition means no SELECT for this section, and Build then skips it.
    if (conditions.collection.isEmpty() && conditions.section.isEmpty()) return QString();
    const QString session = SessionText();
    // KeyOnly leaves a single column for use inside IN (...); otherwise the row has the three
    // columns of ELN_hit_lists. Example with session 42: "SELECT 42,
    // QVV_search_sections.collection_key, section_key FROM ...".
    const QString columns =
        KeyOnly() ? QStringLiteral("section_key")
                  : session + QStringLiteral(", QVV_search_sections.collection_key, section_key");
    // Only sections whose collection the access view grants to userKey are selected.
    QString select =
        QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM QVV_search_sections, ") +
        mContext.accessViewName + QLatin1Char(' ') +
        mContext.database.TableAlias(QStringLiteral("v1")) +
        QStringLiteral(" WHERE QVV_search_sections.collection_key = v1.collection_key") +
        QStringLiteral(" AND v1.grantee_key = ") + QString::number(mContext.userKey);
    if (!conditions.section.isEmpty()) {
        // With set operators the condition is an INTERSECT chain of key queries and must be
        // wrapped in IN. Otherwise it is already a run of "key IN (...)" tests joined by AND and
        // is appended as is.
        select += setOperators ? QStringLiteral(" AND section_key IN (") + conditions.section +
                                     QLatin1Char(')')
                               : QStringLiteral(" AND ") + conditions.section;
    }
    if (!conditions.collection.isEmpty()) {
        select += setOperators ? QStringLiteral(" AND QVV_search_sections.collection_key IN (") +
                                     conditions.collection + QLatin1Char(')')
                               : QStringLiteral(" AND ") + conditions.collection;
    }
    // With set operators, combining with the previous hits is left to HitListWriter's INTERSECT
    // and MINUS.
    if (setOperators) return select;
    // Kind 2 leaves out the previous hits an exclusion or an addition must not give again.
    switch (mContext.joinType) {
        case kJoinTypeExcludeByCollection:
            // ELN_hit_lists_2 is read when HitListWriter runs the final statement, which is after
            // it has set the previous hits aside there.
            return select + QStringLiteral(" AND QVV_search_sections.collection_key NOT IN ") +
                   QStringLiteral(
                       "(SELECT collection_key FROM ELN_hit_lists_2 WHERE session_key = ") +
                   session + QLatin1Char(')');
        case kJoinTypeExcludeBySection:
            return select + QStringLiteral(" AND QVV_search_sections.section_key NOT IN ") +
                   QStringLiteral("(SELECT section_key FROM ELN_hit_lists_2 WHERE session_key = ") +
                   session + QLatin1Char(')');
        // Add sets nothing aside, so the previous hits are read from ELN_hit_lists itself.
        case kJoinTypeAdd:
            return select + QStringLiteral(" AND QVV_search_sections.section_key NOT IN ") +
                   QStringLiteral("(SELECT section_key FROM ELN_hit_lists WHERE session_key = ") +
                   session + QLatin1Char(')');
        default:
            return select;
    }
}

QString SearchStatement::CollectionLevelSelect(const Conditions& conditions) const {
    // A collection search asks collection-level cells only and does not apply the access view.
    const bool setOperators = mContext.setOperators;
    // Row conditions alone are enough for a SELECT here; in a section search they are never
    // gathered.
    if (conditions.collection.isEmpty() && conditions.row.isEmpty()) return QString();
    const QString session = SessionText();
    const QString columns =
        KeyOnly() ? QStringLiteral("section_set_key")
                  : session + QStringLiteral(", QVV_collections.section_set_key, NULL");
    QString select = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM QVV_collections");
    QString where = conditions.row;
    // Row conditions come first and the collection condition is ANDed after them. At least one of
    // them is non-empty, so the WHERE clause is never empty.
    if (!conditions.collection.isEmpty()) {
        if (!where.isEmpty()) where += QStringLiteral(" AND ");
        where += setOperators ? QStringLiteral("QVV_collections.section_set_key IN (") +
                                    conditions.collection + QLatin1Char(')')
                              : conditions.collection;
    }
    select += QStringLiteral(" WHERE ") + where;
    if (setOperators) return select;
    const JoinTypeEnum joinType = mContext.joinType;
    // Both exclude kinds compare collection keys, since a collection search sets the previous hits
    // aside grouped by collection.
    if (joinType == kJoinTypeExcludeByCollection || joinType == kJoinTypeExcludeBySection) {
        select +=
            QStringLiteral(" AND QVV_collections.section_set_key NOT IN ") +
            QStringLiteral("(SELECT collection_key FROM ELN_hit_lists_2 WHERE session_key = ") +
            session + QLatin1Char(')');
    } else if (joinType == kJoinTypeAdd) {
        select += QStringLiteral(" AND QVV_collections.section_set_key NOT IN ") +
                  QStringLiteral("(SELECT collection_key FROM ELN_hit_lists WHERE session_key = ") +
                  session + QLatin1Char(')');
    }
    return select;
}

// The session key as a literal number, selected as a constant column and used in the NOT IN
// subqueries.
QString SearchStatement::SessionText() const { return QString::number(mContext.sessionKey); }

// Without set operators, refine and remove use the statement inside IN or NOT IN, which needs one
// column. With set operators, INTERSECT and MINUS need the full three-column rows.
bool SearchStatement::KeyOnly() const {
    const JoinTypeEnum joinType = mContext.joinType;
    return !mContext.setOperators &&
           (joinType == kJoinTypeRefineByCollection || joinType == kJoinTypeRefineBySection ||
            joinType == kJoinTypeRemove);
}

}  // namespace qvsearch
