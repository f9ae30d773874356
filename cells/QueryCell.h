#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "core/ComponentObject.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSectionCell.h"
#include "qvsearch/Types.h"

namespace qvsearch {

class IQVDatabase;
class IQVDate;
class IQVFramework;
class IQVHostSectionCell;

// The frame every query cell shares: the framework object and host section cell it holds until
// Terminate, the saved flag, the dispatch of data kinds, the save command, the XML path step and
// the refusals of the XML operations a cell does not support.
//
// A cell is created only by its field, through the class's static Create, which constructs it
// with std::make_shared and then calls Initialize. A cell owns its criteria (and its host date
// objects); the framework object and host section cell are held, not owned.
class QueryCell : public ComponentObject,
                  public IQVSectionCell,
                  public IQVSectionCellObject,
                  public IQVObject {
public:
    // IQVSectionCell (Terminate is also the class's own Terminate; safe to call more than once;
    // the criteria stay readable afterwards).
    std::shared_ptr<IQVUnknown> Object() override;
    std::shared_ptr<IQVObject> QVObject() override;
    void Terminate() override;
    bool Saved() const override;
    void SetSaved(bool saved) override;
    // Adds one save command for this cell when it is not saved; nothing otherwise.
    void AppendSaveCommand(pugi::xml_document& commands) override;
    // "initialize": the stored form (recordset, XML element or nothing), ends saved.
    // "xml": an element of the class's XML form, applied through the setters.
    // Any other kind is ignored.
    void SetData(const QString& kind, const DataArg& data) override;

    // IQVSectionCellObject (SectionCell is also the class's own).
    std::shared_ptr<IQVHostSectionCell> SectionCell() override;
    void SaveCompleted(const QVariant& arg) override;

    // IQVObject. Save applies the element with the kind "xml" and, when that changed the cell,
    // stores the criteria; it ends saved. XMLAppendData is the class's own.
    QString Description(const QVariant& arg) override;
    void Save(pugi::xml_node element, const QVariant& other) override;
    pugi::xml_node XMLAppendPath(pugi::xml_node parent, const QVariant& arg) override;
    std::shared_ptr<IQVObject> XMLResolve(const QString& type, pugi::xml_node element) override;
    int32_t XMLCount(pugi::xml_node element, const QString& type) override;
    std::shared_ptr<IQVObject> XMLCreate(const QString& type, pugi::xml_node element) override;
    void XMLDelete(pugi::xml_node element) override;
    void XMLDeleteCollection(const QString& type, pugi::xml_node element) override;
    std::shared_ptr<IQVObject> XMLDuplicate(pugi::xml_node element) override;
    void XMLMove(pugi::xml_node element) override;
    pugi::xml_node XMLDoCommand(pugi::xml_node command, pugi::xml_document& result) override;

protected:
    // kTracked: the saved bookkeeping above. kAlwaysSaved: a cell without settings; it reports
    // itself saved, ignores Saved (let), data, save commands, Save and SaveCompleted.
    enum class SavedTracking { kTracked, kAlwaysSaved };

    QueryCell(const char* className, SavedTracking tracking);
    ~QueryCell() override;

    // The package-internal initialiser: stores the framework object and the host section cell,
    // in that order, then applies data with the kind "initialize".
    void Initialize(const DataArg& data, std::shared_ptr<IQVFramework> framework,
                    std::shared_ptr<IQVHostSectionCell> sectionCell);

    // The class's reading of the "initialize" kind; the frame sets the saved flag afterwards.
    virtual void ApplyInitialize(const DataArg& data) = 0;
    // The class's reading of the "xml" kind; element is never empty.
    virtual void ApplyXml(pugi::xml_node element) = 0;
    // Writes the criteria to the database; called by Save only when the cell is not saved.
    virtual void StoreCriteria() {}

    // Stores value in field and clears the saved flag when they differ.
    template <typename T>
    void Assign(T& field, const T& value) {
        if (field == value) return;
        field = value;
        mSaved = false;
    }
    void ClearSaved() { mSaved = false; }

    // Host objects; each raises the missing-object error (91) when the reference is empty.
    IQVFramework& Framework() const;
    IQVHostSectionCell& HostSectionCell() const;
    // The framework's database object, fetched afresh for each use.
    std::shared_ptr<IQVDatabase> Database() const;
    // A new host date object from the framework.
    std::shared_ptr<IQVDate> NewDate() const;
    int32_t SectionKey() const;
    int32_t FieldKey() const;
    // First step of storing a row: the cell hands itself to its host section cell.
    void HandOverToSectionCell();

    // A date slot of the cell: created from the framework on first use and kept.
    std::shared_ptr<IQVDate> DateSlot(std::shared_ptr<IQVDate>& slot) const;
    // Copies the value, then the bias, of given into the slot's own date object and clears the
    // saved flag when either differs; given itself is not kept. A null given raises 91.
    void AssignDate(std::shared_ptr<IQVDate>& slot, const std::shared_ptr<IQVDate>& given);

    // The LIKE pattern literal of a name comparison: "contains", "is", "starts with" and
    // "ends with" over the lower-case target; the empty text for any other word.
    static QString NamePatternLiteral(IQVDatabase& database, const QString& comparison,
                                      const QString& target, bool patternFlag);

private:
    // Held, not owned; empty after Terminate.
    std::shared_ptr<IQVFramework> mFramework;
    bool mSaved = false;
    std::shared_ptr<IQVHostSectionCell> mSectionCell;
    const SavedTracking mTracking;
};

}  // namespace qvsearch
