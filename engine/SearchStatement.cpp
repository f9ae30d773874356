#include "engine/SearchStatement.h"

#include <exception>
#include <memory>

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
    const QString where = typeName + QStringLiteral(".SetClause");
    return {number, where + QLatin1Char('/') + source,
            QStringLiteral("while calling ") + where + QStringLiteral(": ") + description};
}

// Asks the cell object for its clause: in a section search a section-level cell answers into
// sectionClause; otherwise a collection-level cell answers into collectionClause. Objects that
// are neither (the join type cell, a plain text cell) leave both empty.
void AskCell(const std::shared_ptr<IQVUnknown>& object, bool sectionSearch, IQVCommand& command,
             QString& collectionClause, QString& sectionClause) {
    const auto collectionCell = QueryInterface<IQVCollectionQueryCell>(object);
    const auto sectionCell = sectionSearch ? QueryInterface<IQVSectionQueryCell>(object) : nullptr;
    if (!collectionCell && !sectionCell) return;
    try {
        if (sectionCell) {
            sectionCell->SetClause(command, sectionClause);
        } else {
            collectionCell->SetClause(command, collectionClause);
        }
    } catch (const Error& error) {
        throw SetClauseError(object->TypeName(), error.Number(), error.Source(),
                             error.Description());
    } catch (const std::exception& error) {
        throw SetClauseError(object->TypeName(), Error::kObjectError, QString(),
                             QString::fromLocal8Bit(error.what()));
    }
}

}  // namespace

SearchStatement::SearchStatement(const SearchContext& context) : mContext(context) {}

QString SearchStatement::Build(IQVForm& form, IQVCommand& command, QString& status) const {
    QString statement;
    const int32_t sectionCount = form.SectionCount();
    for (int32_t position = 1; position <= sectionCount; ++position) {
        const std::shared_ptr<IQVSection> section = form.Section(position);
        if (!section) throw Error::MissingObject();
        const QString select = SectionSelect(*section, command, status);
        if (select.isEmpty()) continue;
        if (!statement.isEmpty()) statement += QStringLiteral(" UNION ");
        statement += select;
    }
    return statement;
}

QString SearchStatement::SectionSelect(IQVSection& section, IQVCommand& command,
                                       QString& status) const {
    const bool sectionSearch = mContext.sectionSearch;
    const bool setOperators = mContext.setOperators;
    QString collectionCondition;
    QString sectionCondition;

    const std::shared_ptr<IQVSectionType> sectionType = section.SectionType();
    if (!sectionType) throw Error::MissingObject();
    const int32_t fieldCount = sectionType->FieldCount();
    for (int32_t position = 1; position <= fieldCount; ++position) {
        const std::shared_ptr<IQVHostSectionCell> cell = section.Cell(sectionType->Field(position));
        if (!cell) throw Error::MissingObject();
        const std::shared_ptr<IQVFieldDef> cellField = cell->Field();
        if (!cellField) throw Error::MissingObject();
        status = QStringLiteral("getting where clause of cell \"") + cellField->Name() +
                 QLatin1Char('"');

        QString collectionClause;
        QString sectionClause;
        AskCell(cell->Object(), sectionSearch, command, collectionClause, sectionClause);

        if (!collectionClause.isEmpty()) {
            if (setOperators) {
                if (!collectionCondition.isEmpty())
                    collectionCondition += QStringLiteral(" INTERSECT ");
                collectionCondition += QLatin1Char('(') + collectionClause + QLatin1Char(')');
            } else {
                if (!collectionCondition.isEmpty()) collectionCondition += QStringLiteral(" AND ");
                collectionCondition +=
                    (sectionSearch ? QStringLiteral("QVV_search_sections.collection_key IN (")
                                   : QStringLiteral("QVV_collections.section_set_key IN (")) +
                    collectionClause + QLatin1Char(')');
            }
        } else if (!sectionClause.isEmpty()) {
            if (setOperators) {
                if (!sectionCondition.isEmpty()) sectionCondition += QStringLiteral(" INTERSECT ");
                sectionCondition += QLatin1Char('(') + sectionClause + QLatin1Char(')');
            } else {
                if (!sectionCondition.isEmpty()) sectionCondition += QStringLiteral(" AND ");
                sectionCondition += QStringLiteral("QVV_search_sections.section_key IN (") +
                                    sectionClause + QLatin1Char(')');
            }
        }
    }

    const QString session = SessionText();
    const int32_t joinType = mContext.joinType;
    QString select;
    if (sectionSearch) {
        if (collectionCondition.isEmpty() && sectionCondition.isEmpty()) return QString();
        const QString columns =
            KeyOnly()
                ? QStringLiteral("section_key")
                : session + QStringLiteral(", QVV_search_sections.collection_key, section_key");
        select = QStringLiteral("SELECT ") + columns +
                 QStringLiteral(" FROM QVV_search_sections, ") + mContext.accessViewName +
                 QLatin1Char(' ') + mContext.database.TableAlias(QStringLiteral("v1")) +
                 QStringLiteral(" WHERE QVV_search_sections.collection_key = v1.collection_key") +
                 QStringLiteral(" AND v1.grantee_key = ") + QString::number(mContext.userKey);
        if (!sectionCondition.isEmpty()) {
            select += setOperators ? QStringLiteral(" AND section_key IN (") + sectionCondition +
                                         QLatin1Char(')')
                                   : QStringLiteral(" AND ") + sectionCondition;
        }
        if (!collectionCondition.isEmpty()) {
            select += setOperators
                          ? QStringLiteral(" AND QVV_search_sections.collection_key IN (") +
                                collectionCondition + QLatin1Char(')')
                          : QStringLiteral(" AND ") + collectionCondition;
        }
        if (!setOperators) {
            if (joinType == kJoinTypeExcludeByCollection) {
                select += QStringLiteral(" AND QVV_search_sections.collection_key NOT IN ") +
                          QStringLiteral(
                              "(SELECT collection_key FROM ELN_hit_lists_2 WHERE session_key = ") +
                          session + QLatin1Char(')');
            } else if (joinType == kJoinTypeExcludeBySection) {
                select += QStringLiteral(" AND QVV_search_sections.section_key NOT IN ") +
                          QStringLiteral(
                              "(SELECT section_key FROM ELN_hit_lists_2 WHERE session_key = ") +
                          session + QLatin1Char(')');
            } else if (joinType == kJoinTypeAdd) {
                select +=
                    QStringLiteral(" AND QVV_search_sections.section_key NOT IN ") +
                    QStringLiteral("(SELECT section_key FROM ELN_hit_lists WHERE session_key = ") +
                    session + QLatin1Char(')');
            }
        }
        return select;
    }

    // A collection search asks collection-level cells only and does not apply the access view.
    if (collectionCondition.isEmpty()) return QString();
    const QString columns =
        KeyOnly() ? QStringLiteral("section_set_key")
                  : session + QStringLiteral(", QVV_collections.section_set_key, NULL");
    select = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM QVV_collections");
    select += setOperators ? QStringLiteral(" WHERE QVV_collections.section_set_key IN (") +
                                 collectionCondition + QLatin1Char(')')
                           : QStringLiteral(" WHERE ") + collectionCondition;
    if (!setOperators) {
        if (joinType == kJoinTypeExcludeByCollection || joinType == kJoinTypeExcludeBySection) {
            select +=
                QStringLiteral(" AND QVV_collections.section_set_key NOT IN ") +
                QStringLiteral("(SELECT collection_key FROM ELN_hit_lists_2 WHERE session_key = ") +
                session + QLatin1Char(')');
        } else if (joinType == kJoinTypeAdd) {
            select +=
                QStringLiteral(" AND QVV_collections.section_set_key NOT IN ") +
                QStringLiteral("(SELECT collection_key FROM ELN_hit_lists WHERE session_key = ") +
                session + QLatin1Char(')');
        }
    }
    return select;
}

QString SearchStatement::SessionText() const { return QString::number(mContext.sessionKey); }

bool SearchStatement::KeyOnly() const {
    const int32_t joinType = mContext.joinType;
    return !mContext.setOperators &&
           (joinType == kJoinTypeRefineByCollection || joinType == kJoinTypeRefineBySection ||
            joinType == kJoinTypeRemove);
}

}  // namespace qvsearch
