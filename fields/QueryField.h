#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "core/ComponentObject.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/Types.h"

namespace qvsearch {

class IQVDatabase;
class IQVFieldDef;
class IQVFramework;
class IQVHostSectionCell;

// The frame every field object shares: the framework object and the host field definition it
// holds from Initialize to Terminate, the field's IQVObject (description and path through the
// field definition, an empty XML element of its own, refusals of the unsupported operations),
// the "no properties" message, and the creation of cells from a criteria table, an audit
// version or the host's "getData" reply.
//
// A field keeps no state per section; it owns nothing after it has handed a new cell to the
// host. Copying, deleting and initialising section data and listing versions do nothing here
// (no table), and LoadSectionCellData hands the element to the section's cell; the field
// classes override what differs.
class QueryField : public ComponentObject, public IQVField, public IQVObject {
public:
    // IQVField
    std::shared_ptr<IQVObject> QVObject() override;
    std::shared_ptr<IQVUnknown> Object() override;
    // Keeps framework and field; data is ignored.
    void Initialize(std::shared_ptr<IQVFramework> framework, std::shared_ptr<IQVFieldDef> field,
                    const DataArg& data) override;
    // Releases both references; safe to call more than once.
    void Terminate() override;
    void Load(pugi::xml_node element) override;
    // Creates the section's default row, then hands element to the section's cell through its
    // IQVObject.Save, which applies it and stores the row when it changed the cell.
    void LoadSectionCellData(std::shared_ptr<IQVHostSectionCell> cell,
                             pugi::xml_node element) override;
    void CopySectionCellData(IQVSection& source, IQVSection& target) override;
    // Rows of deleted sections stay.
    void DeleteSectionCellData(int32_t sectionKey) override;
    void InitializeSectionCellData(int32_t sectionKey) override;
    std::vector<int32_t> CreateVersionKeySet(int32_t sectionKey) override;
    // "<type> fields have no properties." in a message box titled "<name> Properties".
    void Properties() override;

    // IQVObject
    QString Description(const QVariant& arg) override;
    void Save(pugi::xml_node element, const QVariant& other) override;
    // Appends the field's empty element.
    void XMLAppendData(pugi::xml_node parent, const QString& mode) override;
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
    // className: the class name; elementName: the field's own XML element.
    QueryField(const char* className, const char* elementName);
    ~QueryField() override;

    // Makes a cell with (data, framework, host section cell): the class's Create.
    using CellMaker = std::function<std::shared_ptr<IQVSectionCell>(
        const DataArg&, std::shared_ptr<IQVFramework>, std::shared_ptr<IQVHostSectionCell>)>;

    // The tables of a cell kind with stored rows.
    struct CriteriaTables {
        const char* table;       // the current rows ("ELN_state_queries")
        const char* auditTable;  // their versions ("QVA_state_queries")
        const char* replyPath;   // the cell's element in the "getData" reply
    };

    // The cell of a section: from data when it is an object; else, in access mode 2, from the
    // current row or, for a history view, from the newest audit version at or before the
    // viewed action; in other modes from the host's "getData" reply. Refuses an unsaved cell.
    std::shared_ptr<IQVSectionCell> NewTableCell(const std::shared_ptr<IQVHostSectionCell>& cell,
                                                 const DataArg& data, const CriteriaTables& tables,
                                                 const CellMaker& make);
    // Raises kObjectError "newly initialized <type> is not saved" for a cell that is not saved.
    static std::shared_ptr<IQVSectionCell> CheckedCell(std::shared_ptr<IQVSectionCell> cell);
    // The integer column of every row of a parameter query, in the order read.
    std::vector<int32_t> IntegerColumn(const QString& statement, const Params& params,
                                       const QString& column);
    // The action keys of a section's versions from the ordered audit query statement: one key
    // per action, though an action may have written the row more than once (a default row
    // and then its values).
    std::vector<int32_t> ActionKeys(const QString& statement, int32_t sectionKey);
    // ActionKeys of the audit table auditTable (its default name; the database's audit prefix
    // goes before it) for this field's row of the section.
    std::vector<int32_t> AuditActionKeys(const QString& auditTable, int32_t sectionKey);

    // Host objects: X() raises the missing-object error (91) when the object is absent, XPtr()
    // is null then.
    IQVFramework& Framework() const;
    const std::shared_ptr<IQVFramework>& FrameworkPtr() const;
    IQVFieldDef& FieldDef() const;
    const std::shared_ptr<IQVFieldDef>& FieldDefPtr() const { return mField; }
    // The framework's database object, fetched afresh for each use.
    std::shared_ptr<IQVDatabase> Database() const;
    int32_t FieldKey() const;

private:
    // Held, not owned; empty before Initialize and after Terminate.
    std::shared_ptr<IQVFramework> mFramework;
    std::shared_ptr<IQVFieldDef> mField;
    const char* const mElementName;
};

}  // namespace qvsearch
