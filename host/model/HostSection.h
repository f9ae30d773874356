#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch::host {

class Framework;
class HostFieldDef;
class HostSectionCell;
class HostSectionType;

// A section (a row of eln_sections) with the cells of its type's fields, each made on first use.
class HostSection : public IQVSection, public std::enable_shared_from_this<HostSection> {
public:
    struct Row {
        int32_t key = 0;
        int32_t collectionKey = 0;
        int32_t sectionTypeKey = 0;
        int32_t position = 0;
        QString name;
        std::optional<int32_t> versionDeleted;
    };

    // The section's row; nothing when there is no section with key.
    static std::optional<Row> ReadRow(Framework& framework, int32_t key);

    HostSection(std::weak_ptr<Framework> framework, Row row,
                std::shared_ptr<HostSectionType> sectionType);
    ~HostSection() override;

    // --- IQVSection --------------------------------------------------------------------------
    QString TypeName() const override { return QStringLiteral("HostSection"); }
    int32_t Key() const override { return mRow.key; }
    int32_t CollectionKey() const override { return mRow.collectionKey; }
    std::shared_ptr<IQVSectionType> SectionType() override;
    // The current-data cell of field; Error when field is not a field of this section's type.
    std::shared_ptr<IQVHostSectionCell> Cell(const std::shared_ptr<IQVFieldDef>& field) override;

    // --- The host's side ---------------------------------------------------------------------
    const Row& GetRow() const { return mRow; }
    const QString& Name() const { return mRow.name; }
    const std::shared_ptr<HostSectionType>& HostType() const { return mType; }
    // The current-data cell of the field with fieldKey (kept); Error when the section's type
    // has no such field.
    std::shared_ptr<HostSectionCell> CellByFieldKey(int32_t fieldKey);
    // A cell showing the field's stored data as of action actionKey. Not kept: the caller owns
    // it and terminates it.
    std::shared_ptr<HostSectionCell> HistoryCell(int32_t fieldKey, int32_t actionKey);
    // Appends <section key="..."/> under parent and returns it.
    pugi::xml_node AppendPath(pugi::xml_node parent) const;
    // Terminates every cell. Never throws.
    void Terminate() noexcept;

    // --- The version of the criteria the cells show (SectionWords::CriteriaVersion) ----------
    // Before a cell of current data reads the stored criteria: the first read fixes the version
    // the cells show, until they are saved or read again.
    void NoteCriteriaRead();
    // The stored criteria's version when another save came after the one the cells show;
    // nothing when they show the stored criteria (or have read none yet).
    std::optional<int32_t> NewerStoredCriteria();
    // Before a cell stores its criteria in the open action: raises Error (naming who saved and
    // when) when another save came after the version the cells show, so that a save never
    // overwrites criteria its user has not seen.
    void CheckCriteriaVersion();
    // After the cells' criteria were saved in action (committed): they show that version.
    void CriteriaSavedIn(int32_t action) { mShownVersion = action; }
    // Drops the criteria the cells hold; their next use reads the stored criteria afresh. A
    // control that shows one of the cells must be given it again (SetSectionCell).
    void ReloadCriteria();

private:
    std::shared_ptr<HostFieldDef> FieldOfType(int32_t fieldKey) const;

    // Constant after construction.
    const std::weak_ptr<Framework> mFramework;
    const Row mRow;
    const std::shared_ptr<HostSectionType> mType;

    std::map<int32_t, std::shared_ptr<HostSectionCell>> mCells;  // by field key
    std::optional<int32_t> mShownVersion;  // the criteria version the cells read
};

}  // namespace qvsearch::host
