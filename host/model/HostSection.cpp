/*
 * Loads a section from eln_sections and keeps one current-data cell per field of its section type,
 * each built on first request and stored by field key; history cells are built fresh on each
 * request and not stored. It also tracks the stored criteria version its cells display. A
 * component cell's first read records it through NoteCriteriaRead, a store checks it through
 * CheckCriteriaVersion, CriteriaSavedIn advances it after a commit, and ReloadCriteria clears it
 * together with the cells' component cells. Terminate reaches every kept cell and also runs from
 * the destructor.
 */
#include "host/model/HostSection.h"

#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "host/model/SectionWords.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

// Only the first matching row is read. An unknown key returns nullopt before any column is
// touched.
std::optional<HostSection::Row> HostSection::ReadRow(Framework& framework, int32_t key) {
    Database& database = framework.HostDatabase();
    const std::shared_ptr<IQVRecordset> rows = database.OpenParameterRecordset(
        QStringLiteral("SELECT collection_key, section_type_key, position, name, version_deleted"
                       " FROM eln_sections WHERE primary_key = ") +
            database.ParameterMarker(QStringLiteral(":secKey")),
        {{QStringLiteral(":secKey"), key}});
    if (rows->AtEnd()) return std::nullopt;
    Row row;
    row.key = key;
    row.collectionKey = rows->Field(QStringLiteral("collection_key")).toInt();
    row.sectionTypeKey = rows->Field(QStringLiteral("section_type_key")).toInt();
    row.position = rows->Field(QStringLiteral("position")).toInt();
    row.name = rows->Field(QStringLiteral("name")).toString();
    // version_deleted may be NULL. A NULL leaves versionDeleted empty instead of turning it into
    // 0.
    const QVariant deleted = rows->Field(QStringLiteral("version_deleted"));
    if (!deleted.isNull()) row.versionDeleted = deleted.toInt();
    rows->Close();
    return row;
}

HostSection::HostSection(std::weak_ptr<Framework> framework, Row row,
                         std::shared_ptr<HostSectionType> sectionType)
    : mFramework(std::move(framework)), mRow(std::move(row)), mType(std::move(sectionType)) {}

HostSection::~HostSection() { Terminate(); }

std::shared_ptr<IQVSectionType> HostSection::SectionType() { return mType; }

std::shared_ptr<IQVHostSectionCell> HostSection::Cell(const std::shared_ptr<IQVFieldDef>& field) {
    // A null field raises MissingObject here rather than being dereferenced.
    if (!field) throw Error::MissingObject(QStringLiteral("HostSection::Cell"));
    return CellByFieldKey(field->Key());
}

// CellByFieldKey and HistoryCell both use this check, so both reject a key outside the section
// type with the same error. For example, key 7 on section 12 gives "field 7 is not a field of
// section 12 (section type "...")".
std::shared_ptr<HostFieldDef> HostSection::FieldOfType(int32_t fieldKey) const {
    std::shared_ptr<HostFieldDef> field = mType->FieldByKey(fieldKey);
    if (!field) {
        throw Error(Error::kObjectError, QStringLiteral("HostSection::Cell"),
                    QStringLiteral("field %1 is not a field of section %2 (section type \"%3\")")
                        .arg(fieldKey)
                        .arg(mRow.key)
                        .arg(mType->Name()));
    }
    return field;
}

// A hit returns the stored cell, so every caller shares one component cell and its state.
// FieldOfType runs only on a miss, so an unknown key throws before anything is stored in mCells.
std::shared_ptr<HostSectionCell> HostSection::CellByFieldKey(int32_t fieldKey) {
    const auto found = mCells.find(fieldKey);
    if (found != mCells.end()) return found->second;
    // weak_from_this needs this section to be owned by a shared_ptr. The cell holds the section
    // only weakly, so cells never keep their section alive.
    std::shared_ptr<HostSectionCell> cell = std::make_shared<HostSectionCell>(
        mFramework, weak_from_this(), mRow.key, FieldOfType(fieldKey), std::nullopt);
    mCells.emplace(fieldKey, cell);
    return cell;
}

// Each call builds a new cell outside mCells, so the section's Terminate and ReloadCriteria never
// reach it.
std::shared_ptr<HostSectionCell> HostSection::HistoryCell(int32_t fieldKey, int32_t actionKey) {
    return std::make_shared<HostSectionCell>(mFramework, weak_from_this(), mRow.key,
                                             FieldOfType(fieldKey), actionKey);
}

pugi::xml_node HostSection::AppendPath(pugi::xml_node parent) const {
    pugi::xml_node section = parent.append_child("section");
    section.append_attribute("key").set_value(mRow.key);
    return section;
}

// Only the first read sets the version, so later reads by other cells keep the one first loaded.
// Without a framework nothing is recorded, and the later checks then do nothing.
void HostSection::NoteCriteriaRead() {
    if (mShownVersion) return;
    const std::shared_ptr<Framework> framework = mFramework.lock();
    if (!framework) return;
    mShownVersion = SectionWords(framework->HostDatabase()).CriteriaVersion(mRow.key);
}

// For example, with shown version 30 and stored version 42 it returns 42; with stored version 30
// it returns nothing.
std::optional<int32_t> HostSection::NewerStoredCriteria() {
    const std::shared_ptr<Framework> framework = mFramework.lock();
    if (!mShownVersion || !framework) return std::nullopt;
    const int32_t stored = SectionWords(framework->HostDatabase()).CriteriaVersion(mRow.key);
    if (stored == *mShownVersion) return std::nullopt;
    return stored;
}

// Before any criteria were read, or once the framework is gone, there is nothing to compare and no
// check is made.
void HostSection::CheckCriteriaVersion() {
    const std::shared_ptr<Framework> framework = mFramework.lock();
    if (!mShownVersion || !framework) return;
    Database& database = framework->HostDatabase();
    SectionWords words(database);
    const int32_t stored = words.CriteriaVersion(mRow.key);
    // A save of several cells of the section in one action sees its own first rows.
    if (stored == *mShownVersion || stored == database.CurrentAction().value_or(0)) return;
    // Reached, for example, when the cells read version 30, another action stored 42, and the open
    // action is 45. The Error ends the store, so the other save is not overwritten.
    throw Error(Error::kObjectError, QStringLiteral("HostSection::CheckCriteriaVersion"),
                QStringLiteral("the criteria of ") + words.Section(mRow.key) +
                    QStringLiteral(" were saved by ") + words.Action(stored) +
                    QStringLiteral(" after they were loaded here; they were not overwritten"));
}

// Component cells are retired rather than terminated because they may be in a call. Clearing the
// version lets the next read record whatever version is stored then.
void HostSection::ReloadCriteria() {
    for (auto& [fieldKey, cell] : mCells) cell->DiscardComponentCell();
    mShownVersion.reset();
}

// Reaches only the cells kept in mCells; history cells are terminated by their owners.
void HostSection::Terminate() noexcept {
    for (auto& [fieldKey, cell] : mCells) cell->Terminate();
}

}  // namespace qvsearch::host
