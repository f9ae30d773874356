/*
 * Supplies the behaviour that field objects share: holding the framework and field definition
 * between Initialize and Terminate, answering IQVObject calls by delegating description and path
 * to the field definition or refusing them, and building section cells. NewTableCell is the common
 * path for cells. Object data is used as it is. Otherwise, in direct access mode, a row is read
 * from the current or audit table; in the other modes a "getData" command is sent to the host.
 * Each result passes through CheckedCell. IntegerColumn, ActionKeys and AuditActionKeys run the
 * parameter queries that subclasses use for version keys.
 */
#include "fields/QueryField.h"

#include <algorithm>

#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "qvsearch/IQVSectionCell.h"
#include "util/CriteriaValues.h"

namespace qvsearch {

namespace {

// Key of the section that the host cell belongs to; a cell without a section raises the
// missing-object error instead of returning a key.
int32_t SectionKeyOf(IQVHostSectionCell& cell) {
    const std::shared_ptr<IQVSection> section = cell.Section();
    if (!section) throw Error::MissingObject(QStringLiteral("IQVHostSectionCell.Section"));
    return section->Key();
}

// The field definition's key pairs with the section key to pick one row, and is checked the same
// way.
int32_t FieldKeyOf(IQVHostSectionCell& cell) {
    const std::shared_ptr<IQVFieldDef> field = cell.Field();
    if (!field) throw Error::MissingObject(QStringLiteral("IQVHostSectionCell.Field"));
    return field->Key();
}

}  // namespace

QueryField::QueryField(const char* className, const char* elementName)
    : ComponentObject(className), mElementName(elementName) {}

// Called by qualified name so that the base version runs; an override in a derived class could not
// be reached from this destructor anyway.
QueryField::~QueryField() { QueryField::Terminate(); }

std::shared_ptr<IQVObject> QueryField::QVObject() { return SharedAs<IQVObject>(); }

std::shared_ptr<IQVUnknown> QueryField::Object() { return SharedAs<IQVUnknown>(); }

void QueryField::Initialize(std::shared_ptr<IQVFramework> framework,
                            std::shared_ptr<IQVFieldDef> field, const DataArg& /*data*/) {
    mFramework = std::move(framework);
    mField = std::move(field);
}

void QueryField::Terminate() {
    mFramework.reset();
    mField.reset();
}

void QueryField::Load(pugi::xml_node /*element*/) {}

void QueryField::LoadSectionCellData(std::shared_ptr<IQVHostSectionCell> cell,
                                     pugi::xml_node element) {
    if (!cell) throw Error::MissingObject();
    // The default row is written first, before the cell is reached or saved; the base version does
    // nothing, and StateQueryField's inserts a row of defaults.
    InitializeSectionCellData(SectionKeyOf(*cell));
    const std::shared_ptr<IQVSectionCell> sectionCell =
        QueryInterface<IQVSectionCell>(cell->Object());
    if (!sectionCell) throw Error::MissingObject(QStringLiteral("IQVHostSectionCell.Object"));
    const std::shared_ptr<IQVObject> object = sectionCell->QVObject();
    if (!object) throw Error::MissingObject(QStringLiteral("IQVSectionCell.QVObject"));
    object->Save(element, QVariant());
}

void QueryField::CopySectionCellData(IQVSection& /*source*/, IQVSection& /*target*/) {}

void QueryField::DeleteSectionCellData(int32_t /*sectionKey*/) {}

void QueryField::InitializeSectionCellData(int32_t /*sectionKey*/) {}

std::vector<int32_t> QueryField::CreateVersionKeySet(int32_t /*sectionKey*/) { return {}; }

void QueryField::Properties() {
    IQVFieldDef& field = FieldDef();
    Framework().MessageBox(field.FieldTypeName() + QStringLiteral(" fields have no properties."),
                           field.Name() + QStringLiteral(" Properties"), kMessageNone);
}

QString QueryField::Description(const QVariant& arg) {
    const std::shared_ptr<IQVObject> object = FieldDef().QVObject();
    if (!object) throw Error::MissingObject(QStringLiteral("IQVFieldDef.QVObject"));
    return object->Description(arg);
}

void QueryField::Save(pugi::xml_node /*element*/, const QVariant& /*other*/) {}

void QueryField::XMLAppendData(pugi::xml_node parent, const QString& /*mode*/) {
    AppendElement(parent, mElementName);
}

pugi::xml_node QueryField::XMLAppendPath(pugi::xml_node parent, const QVariant& arg) {
    const std::shared_ptr<IQVObject> object = FieldDef().QVObject();
    if (!object) throw Error::MissingObject(QStringLiteral("IQVFieldDef.QVObject"));
    // The path is the field definition's own path with a "tag" child appended, the same child that
    // NewTableCell appends under a cell's path for its getData request.
    pugi::xml_node node = object->XMLAppendPath(parent, arg);
    if (!node) throw Error::MissingObject(QStringLiteral("IQVObject.XMLAppendPath"));
    return node.append_child("tag");
}

std::shared_ptr<IQVObject> QueryField::XMLResolve(const QString& type, pugi::xml_node) {
    // A field has no child objects to resolve or count, so both calls raise the cannot-resolve
    // error, naming the requested type and the field's description for argument 0.
    throw CannotResolveError(type, Description(QVariant(0)));
}

int32_t QueryField::XMLCount(pugi::xml_node, const QString& type) {
    throw CannotResolveError(type, Description(QVariant(0)));
}

std::shared_ptr<IQVObject> QueryField::XMLCreate(const QString& type, pugi::xml_node) {
    throw NotRecognizedError(type);
}

void QueryField::XMLDelete(pugi::xml_node) { throw NotSupportedError("XMLDelete", TypeName()); }

void QueryField::XMLDeleteCollection(const QString&, pugi::xml_node) {
    throw NotSupportedError("XMLDeleteCollection", TypeName());
}

std::shared_ptr<IQVObject> QueryField::XMLDuplicate(pugi::xml_node) {
    throw NotSupportedError("XMLDuplicate", TypeName());
}

void QueryField::XMLMove(pugi::xml_node) { throw NotSupportedError("XMLMove", TypeName()); }

pugi::xml_node QueryField::XMLDoCommand(pugi::xml_node, pugi::xml_document&) {
    throw NotSupportedError("XMLDoCommand", TypeName());
}

std::shared_ptr<IQVSectionCell> QueryField::NewTableCell(
    const std::shared_ptr<IQVHostSectionCell>& cell, const DataArg& data,
    const CriteriaTables& tables, const CellMaker& make) {
    // Object data skips all reading and goes to make unchanged; a null host cell is refused only
    // after this, because it is needed only when a row or reply must be read.
    if (!data.IsNothing()) return CheckedCell(make(data, FrameworkPtr(), cell));
    if (!cell) throw Error::MissingObject();

    // Direct mode reads the database itself; both queries pick the one row of this section and
    // field, with the keys bound as named parameters rather than formatted into the text.
    if (Framework().AccessMode() == kAccessModeDirect) {
        const int32_t sectionKey = SectionKeyOf(*cell);
        const int32_t fieldKey = FieldKeyOf(*cell);
        const std::shared_ptr<IQVDatabase> database = Database();
        const QString sKey = database->ParameterMarker(QStringLiteral(":sKey"));
        const QString fKey = database->ParameterMarker(QStringLiteral(":fKey"));
        const QString table = QString::fromLatin1(tables.table);
        // The audit table name is the database's prefix followed by the default name, for example
        // the prefix plus "QVA_state_queries".
        const QString audit = database->AuditTablePrefix() + QString::fromLatin1(tables.auditTable);
        std::shared_ptr<IQVRecordset> row;
        // The correlated subquery finds, for this section and field, the largest action_key not
        // above the viewed action, and only the audit row with that key matches: with versions at
        // actions 3, 5 and 9 and a view of action 6, the version of action 5 is read.
        if (const std::optional<int32_t> action = cell->HistoryAction()) {
            // The newest version written at or before the viewed action.
            row = database->OpenParameterRecordset(
                QStringLiteral("SELECT * FROM ") + audit + QStringLiteral(" ") +
                    database->TableAlias(QStringLiteral("t1")) +
                    QStringLiteral(" WHERE action_key = ") +
                    QStringLiteral(" (SELECT MAX(action_key) FROM ") + audit +
                    QStringLiteral(" WHERE action_key <= ") +
                    database->ParameterMarker(QStringLiteral(":aKey")) +
                    QStringLiteral(" AND section_key = t1.section_key") +
                    QStringLiteral(" AND field_key = t1.field_key)") +
                    QStringLiteral(" AND section_key = ") + sKey +
                    QStringLiteral(" AND field_key = ") + fKey,
                {{QStringLiteral(":aKey"), *action},
                 {QStringLiteral(":sKey"), sectionKey},
                 {QStringLiteral(":fKey"), fieldKey}});
        } else {
            row = database->OpenParameterRecordset(
                QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE section_key = ") +
                    sKey + QStringLiteral(" AND field_key = ") + fKey,
                {{QStringLiteral(":sKey"), sectionKey}, {QStringLiteral(":fKey"), fieldKey}});
        }
        // Only a null recordset raises; an empty one is still passed to make.
        if (!row) throw Error::MissingObject(QStringLiteral("IQVDatabase.OpenParameterRecordset"));
        return CheckedCell(make(DataArg(row), FrameworkPtr(), cell));
    }

    // Other access modes: the host answers a "getData" command addressed to the section cell.
    const std::shared_ptr<IQVCommandBuilder> builder = Framework().NewCommandBuilder();
    if (!builder) throw Error::MissingObject(QStringLiteral("IQVFramework.NewCommandBuilder"));
    pugi::xml_document request;
    // The request is a getData command whose target is the cell's path plus a "tag" child,
    // matching XMLAppendPath; replyPath then finds the cell's element in the reply.
    const pugi::xml_node command = builder->CreateCommand(request, QStringLiteral("getData"));
    const std::shared_ptr<IQVObject> cellObject = cell->QVObject();
    if (!cellObject) throw Error::MissingObject(QStringLiteral("IQVHostSectionCell.QVObject"));
    pugi::xml_node path = cellObject->XMLAppendPath(command, QVariant(0));
    if (!path) throw Error::MissingObject(QStringLiteral("IQVObject.XMLAppendPath"));
    path.append_child("tag");
    const std::shared_ptr<pugi::xml_document> reply = Framework().DoCommand(request);
    if (!reply) throw Error::MissingObject(QStringLiteral("IQVFramework.DoCommand"));
    // A reply without the cell's element leaves the cell no data: its initialisation raises 91.
    const pugi::xml_node node = reply->select_node(tables.replyPath).node();
    return CheckedCell(make(DataArg(node), FrameworkPtr(), cell));
}

std::shared_ptr<IQVSectionCell> QueryField::CheckedCell(std::shared_ptr<IQVSectionCell> cell) {
    // Every new cell passes through here: null raises the missing-object error, and a cell that
    // reports itself not saved raises an object error naming its type, so callers only get saved
    // cells.
    if (!cell) throw Error::MissingObject();
    if (!cell->Saved()) {
        throw Error::Object(QStringLiteral("newly initialized ") + cell->TypeName() +
                            QStringLiteral(" is not saved"));
    }
    return cell;
}

std::vector<int32_t> QueryField::IntegerColumn(const QString& statement, const Params& params,
                                               const QString& column) {
    const std::shared_ptr<IQVRecordset> rows =
        Database()->OpenParameterRecordset(statement, params);
    if (!rows) throw Error::MissingObject(QStringLiteral("IQVDatabase.OpenParameterRecordset"));
    std::vector<int32_t> values;
    // Rows are read in the order the statement yields them, each value converted with ToInt32, and
    // the recordset is closed once the end is reached.
    while (!rows->AtEnd()) {
        values.push_back(ToInt32(rows->Field(column)));
        rows->MoveNext();
    }
    rows->Close();
    return values;
}

std::vector<int32_t> QueryField::AuditActionKeys(const QString& auditTable, int32_t sectionKey) {
    const std::shared_ptr<IQVDatabase> database = Database();
    // ActionKeys binds both markers and supplies this field's key for :fKey; the ORDER BY lets
    // ActionKeys drop duplicates by comparing neighbours only.
    return ActionKeys(QStringLiteral("SELECT action_key FROM ") + database->AuditTablePrefix() +
                          auditTable + QStringLiteral(" WHERE section_key = ") +
                          database->ParameterMarker(QStringLiteral(":sKey")) +
                          QStringLiteral(" AND field_key = ") +
                          database->ParameterMarker(QStringLiteral(":fKey")) +
                          QStringLiteral(" ORDER BY action_key"),
                      sectionKey);
}

std::vector<int32_t> QueryField::ActionKeys(const QString& statement, int32_t sectionKey) {
    std::vector<int32_t> keys = IntegerColumn(
        statement, {{QStringLiteral(":sKey"), sectionKey}, {QStringLiteral(":fKey"), FieldKey()}},
        QStringLiteral("action_key"));
    // std::unique removes only adjacent repeats, so the statement must order by action_key: the
    // keys 4, 4, 7 become 4, 7, while an unordered 4, 7, 4 would keep all three.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

IQVFramework& QueryField::Framework() const { return Held(mFramework); }

const std::shared_ptr<IQVFramework>& QueryField::FrameworkPtr() const { return mFramework; }

IQVFieldDef& QueryField::FieldDef() const { return Held(mField); }

std::shared_ptr<IQVDatabase> QueryField::Database() const {
    std::shared_ptr<IQVDatabase> database = Framework().Database();
    if (!database) throw Error::MissingObject(QStringLiteral("IQVFramework.Database"));
    return database;
}

int32_t QueryField::FieldKey() const { return FieldDef().Key(); }

}  // namespace qvsearch
