/*
 * The criterion cell that selects collections by the name of their collection type. Create builds
 * the cell and runs the QueryCell initialise path, which reaches ApplyInitialize with either a
 * recordset row or an XML element. ApplyInitialize writes the fields directly because the frame
 * marks the cell saved afterwards, while ApplyXml goes through the setters so that only real
 * changes clear the saved flag. SetClause and RowCondition both wrap the SELECT built by
 * MatchingTypes. StoreCriteria hands the cell to its section cell and then writes the three fields
 * back to ELN_collection_type_queries.
 */
#include "cells/CollectionTypeQuery.h"

#include <optional>

#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVHostModel.h"
#include "util/BooleanUtils.h"
#include "util/CriteriaValues.h"
#include "util/DBUtils.h"

namespace qvsearch {

std::shared_ptr<CollectionTypeQuery> CollectionTypeQuery::Create(
    const DataArg& data, std::shared_ptr<IQVFramework> framework,
    std::shared_ptr<IQVHostSectionCell> sectionCell) {
    auto cell = std::make_shared<CollectionTypeQuery>();
    // Initialize stores the host references and then applies data with the kind "initialize", so
    // the returned cell already reports itself saved.
    cell->Initialize(data, std::move(framework), std::move(sectionCell));
    return cell;
}

CollectionTypeQuery::CollectionTypeQuery()
    : QueryCell("CollectionTypeQuery", SavedTracking::kTracked) {}

void CollectionTypeQuery::ApplyInitialize(const DataArg& data) {
    if (data.IsRecordset()) {
        IQVRecordset& row = *data.Recordset();
        // A recordset at its end means the section has no stored row yet: the criterion is
        // switched off and both texts keep their empty defaults.
        if (row.AtEnd()) {
            mIsSearch = false;
            return;
        }
        mIsSearch = StoredBoolean(row.Field(QStringLiteral("is_search")));
        mNameComparison = DBString(row.Field(QStringLiteral("name_comparison")));
        mTargetName = DBString(row.Field(QStringLiteral("target_name")));
        return;
    }
    // Any data that is neither a recordset nor nothing is read as an XML element; an absent
    // attribute leaves that field at its current value.
    if (data.IsNothing()) throw Error::MissingObject();
    const pugi::xml_node element = data.Node();
    const std::optional<bool> isSearch = BooleanAttribute(element, "isSearch");
    if (isSearch) mIsSearch = *isSearch;
    if (const auto text = AttributeText(element, "nameComparison")) mNameComparison = *text;
    if (const auto text = AttributeText(element, "targetName")) mTargetName = *text;
}

// Each attribute goes through its setter, so a value equal to the current one leaves the saved
// flag alone and does not make Save store the row.
void CollectionTypeQuery::ApplyXml(pugi::xml_node element) {
    const std::optional<bool> isSearch = BooleanAttribute(element, "isSearch");
    if (isSearch) SetIsSearch(*isSearch);
    if (const auto text = AttributeText(element, "nameComparison")) SetNameComparison(*text);
    if (const auto text = AttributeText(element, "targetName")) SetTargetName(*text);
}

void CollectionTypeQuery::XMLAppendData(pugi::xml_node parent, const QString& /*mode*/) {
    pugi::xml_node element = AppendElement(parent, "collectionTypeQuery");
    // All three attributes are written even when a text is empty, so reading this element back
    // through ApplyXml restores every field.
    SetAttribute(element, "isSearch", XMLBooleanString(mIsSearch));
    SetAttribute(element, "nameComparison", mNameComparison);
    SetAttribute(element, "targetName", mTargetName);
}

QString CollectionTypeQuery::MatchingTypes() {
    const std::shared_ptr<IQVDatabase> database = Database();
    // NamePatternLiteral returns the empty text for an unrecognised comparison word, which is
    // turned into an error here. The pattern is lower case to match LowerCaseFunction(name); for
    // example, a starts-with comparison on "Lab" gives a literal holding "lab" followed by the
    // database's wildcard.
    const QString literal = NamePatternLiteral(*database, mNameComparison, mTargetName, true);
    if (literal.isEmpty()) {
        throw Error::Object(
            QStringLiteral("the comparison \"") + mNameComparison +
            QStringLiteral("\" of the collection type criterion is not recognized"));
    }
    // The unqualified name is that of the inner ELN_collections, the type row.
    const QString condition =
        database->LowerCaseFunction() + QStringLiteral("(name) LIKE ") + literal;
    // Type rows are the ELN_collections rows whose section_set_key equals their own
    // collection_type_key, so this SELECT yields the keys of the matching types.
    return QStringLiteral("SELECT section_set_key FROM ELN_collections") +
           QStringLiteral(" WHERE section_set_key = collection_type_key AND ") + condition;
}

void CollectionTypeQuery::SetClause(IQVCommand& /*command*/, QString& clause) {
    // An inactive criterion contributes the empty clause rather than a condition.
    if (!mIsSearch) {
        clause = QString();
        return;
    }
    // The second condition removes the type rows themselves, leaving only ordinary collections
    // whose type matches.
    clause = QStringLiteral(
                 "SELECT section_set_key FROM ELN_collections WHERE "
                 "(ELN_collections.collection_type_key IN (") +
             MatchingTypes() +
             QStringLiteral(
                 ") AND ELN_collections.section_set_key <> ELN_collections.collection_type_key)");
}

QString CollectionTypeQuery::RowCondition(const QString& row) {
    if (!mIsSearch) return QString();
    // row is prefixed as written; for example, row "c" gives "c.collection_type_key IN (SELECT
    // ...)".
    return row + QStringLiteral(".collection_type_key IN (") + MatchingTypes() + QLatin1Char(')');
}

void CollectionTypeQuery::StoreCriteria() {
    // The cell is handed to its section cell before its row is looked up or written.
    HandOverToSectionCell();
    const std::shared_ptr<IQVDatabase> database = Database();
    const int32_t sectionKey = SectionKey();
    const std::shared_ptr<IQVRecordset> row = database->OpenRecordset(
        QStringLiteral("SELECT * FROM ELN_collection_type_queries") +
            QStringLiteral(" WHERE section_key = ") + QString::number(sectionKey) +
            QStringLiteral(" AND field_key = ") + QString::number(FieldKey()),
        3, 3, 1);
    if (!row) throw Error::MissingObject(QStringLiteral("IQVDatabase.OpenRecordset"));
    // With no row for this section, the field's tag object creates the default row, and Requery
    // reloads the recordset so that the SetField calls and Update below write into that row.
    if (row->AtEnd()) {
        const std::shared_ptr<IQVFieldDef> fieldDef = HostSectionCell().Field();
        const std::shared_ptr<IQVField> field = fieldDef ? fieldDef->Tag() : nullptr;
        if (!field) throw Error::MissingObject(QStringLiteral("IQVFieldDef.Tag"));
        field->InitializeSectionCellData(sectionKey);
        row->Requery();
    }
    row->SetField(QStringLiteral("is_search"), database->DatabaseValue(mIsSearch));
    row->SetField(QStringLiteral("name_comparison"), mNameComparison);
    row->SetField(QStringLiteral("target_name"), mTargetName);
    // Update writes the three fields, and Close releases the recordset afterwards.
    row->Update();
    row->Close();
}

}  // namespace qvsearch
