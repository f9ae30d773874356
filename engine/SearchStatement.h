#pragma once

#include <QString>
#include <cstdint>

#include "engine/SearchContext.h"

namespace qvsearch {

class IQVCommand;
class IQVForm;
class IQVSection;

// Builds the statement of one search from its form: every criteria cell of every section gives
// its clause (SetClause), the clauses of a section are intersected, and the sections' SELECTs
// are joined by " UNION ". A collection search yields (session, collection, NULL) rows from
// QVV_collections; a section search yields (session, collection, section) rows from
// QVV_search_sections restricted to what the user may see. Where the statement is used inside
// IN or NOT IN (kind 2, join types 1, 2 and 6) it yields only the key column.
class SearchStatement {
public:
    explicit SearchStatement(const SearchContext& context);

    // The statement, empty when no section sets a condition. Cells may add parameters to
    // command. status names the cell being asked, for error sources. A failing SetClause is
    // raised again as "<Type>.SetClause/<source>", "while calling <Type>.SetClause: <text>".
    QString Build(IQVForm& form, IQVCommand& command, QString& status) const;

private:
    // The conditions a section's cells set, each the intersection of the cells' clauses: on
    // collection keys and, in a section search, on section keys.
    struct Conditions {
        QString collection;
        QString section;
        // Conditions on the searched QVV_collections row itself (collection search only),
        // joined by AND, from the component's cells that give one.
        QString row;
    };

    // The SELECT of one form section; empty when it sets no condition.
    QString SectionSelect(IQVSection& section, IQVCommand& command, QString& status) const;
    // Asks every cell of the section for its clause.
    Conditions GatherConditions(IQVSection& section, IQVCommand& command, QString& status) const;
    // Adds clause to condition: INTERSECT of the clauses for kind 1, "keyColumn IN (clause)"
    // joined by AND for kind 2.
    void Intersect(QString& condition, const QString& clause, const QString& keyColumn) const;
    // (session, collection, section) rows of the sections the user may see.
    QString SectionLevelSelect(const Conditions& conditions) const;
    // (session, collection, NULL) rows.
    QString CollectionLevelSelect(const Conditions& conditions) const;
    QString SessionText() const;
    // Whether the statement is used inside IN / NOT IN and so selects the key column only.
    bool KeyOnly() const;

    const SearchContext& mContext;
};

}  // namespace qvsearch
