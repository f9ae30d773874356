/*
 * Test doubles for the interfaces a search component talks to. RecordingDatabase wraps a real
 * database: each call that runs or opens a statement first appends its text and parameters to
 * statements and parameters, then forwards, while the other members only forward. TestFramework
 * owns that recorder, builds collection types from the real database, logs commands and message
 * boxes, and passes commands to an optional onCommand callback. Host objects, field definitions
 * and section cells keep counters and lists of what they were given so tests can check them, and
 * the XML operations a test host does not support throw.
 */
#include "support/CellTestHost.h"

#include <sstream>

#include "host/db/Database.h"
#include "qvsearch/Error.h"

namespace qvsearch::celltest {

namespace {

// Builds the error that unsupported host calls throw, e.g. "Save is not part of the test host".
Error Unsupported(const char* operation) {
    return Error::Object(QString::fromLatin1(operation) +
                         QStringLiteral(" is not part of the test host"));
}

}  // namespace

// The date is filled by SetValue and then SetBias; the bias is passed through as given.
std::shared_ptr<IQVDate> MakeDate(const QDateTime& value, int16_t bias) {
    auto date = std::make_shared<TestDate>();
    date->SetValue(value);
    date->SetBias(bias);
    return date;
}

// ---------------------------------------------------------------------------------------------

RecordingDatabase::RecordingDatabase(std::shared_ptr<host::Database> database)
    : mDatabase(std::move(database)) {}

// Both logs are cleared together, so statements[i] and parameters[i] keep describing the same
// call.
void RecordingDatabase::Clear() {
    statements.clear();
    parameters.clear();
}

// Returns the wrapped database itself, so calls made through it are not noted.
IQVDatabase& RecordingDatabase::Real() const { return *mDatabase; }

// Each noted call adds one entry to both lists, keeping them index-aligned.
void RecordingDatabase::Note(const QString& statement, const Params& params) {
    statements << statement;
    parameters.push_back(params);
}

// These members forward without noting anything.
QString RecordingDatabase::TypeName() const { return mDatabase->TypeName(); }
int32_t RecordingDatabase::DatabaseKind() const { return mDatabase->DatabaseKind(); }
std::shared_ptr<IQVConnection> RecordingDatabase::Connection() { return mDatabase->Connection(); }
QString RecordingDatabase::WildcardText(int32_t which) const {
    return mDatabase->WildcardText(which);
}
QString RecordingDatabase::SqlLiteral(const QVariant& value, bool pattern) const {
    return mDatabase->SqlLiteral(value, pattern);
}
QString RecordingDatabase::TableAlias(const QString& alias) const {
    return mDatabase->TableAlias(alias);
}
QString RecordingDatabase::IsNullTest(const QString& column) const {
    return mDatabase->IsNullTest(column);
}
QString RecordingDatabase::ParameterMarker(const QString& name) const {
    return mDatabase->ParameterMarker(name);
}
QVariant RecordingDatabase::DatabaseValue(const QVariant& value) const {
    return mDatabase->DatabaseValue(value);
}
QString RecordingDatabase::LowerCaseFunction() const { return mDatabase->LowerCaseFunction(); }
QString RecordingDatabase::AuditTablePrefix() const { return mDatabase->AuditTablePrefix(); }

// The statement is noted before it runs, so a statement that throws still appears in the log.
void RecordingDatabase::Execute(const QString& statement, const Params& params) {
    Note(statement, params);
    mDatabase->Execute(statement, params);
}

std::shared_ptr<IQVCommand> RecordingDatabase::NewCommand() { return mDatabase->NewCommand(); }

// A command is noted by the text and parameters it holds at the moment it executes.
void RecordingDatabase::ExecuteCommand(IQVCommand& command) {
    Note(command.CommandText(), command.Parameters());
    mDatabase->ExecuteCommand(command);
}

std::shared_ptr<IQVRecordset> RecordingDatabase::OpenRecordset(const QString& statement,
                                                               int32_t cursorType, int32_t lockType,
                                                               int32_t options) {
    // Recordsets opened without parameters are noted with an empty parameter list, which keeps the
    // two logs aligned.
    Note(statement, {});
    return mDatabase->OpenRecordset(statement, cursorType, lockType, options);
}

std::shared_ptr<IQVRecordset> RecordingDatabase::OpenParameterRecordset(const QString& statement,
                                                                        const Params& params) {
    Note(statement, params);
    return mDatabase->OpenParameterRecordset(statement, params);
}

QVariant RecordingDatabase::QueryValue(const QString& statement) {
    Note(statement, {});
    return mDatabase->QueryValue(statement);
}

QVariant RecordingDatabase::ParameterQueryValue(const QString& statement, const Params& params) {
    Note(statement, params);
    return mDatabase->ParameterQueryValue(statement, params);
}

// ---------------------------------------------------------------------------------------------

TestCollectionTypes::TestCollectionTypes(IQVDatabase& database) {
    // Every type is loaded once, ordered by key, so Item positions follow key order.
    const std::shared_ptr<IQVRecordset> rows = database.OpenParameterRecordset(
        QStringLiteral("SELECT section_set_key, name FROM eln_collection_types"
                       " ORDER BY section_set_key"),
        {});
    while (!rows->AtEnd()) {
        mTypes.push_back(std::make_shared<TestCollectionType>(
            rows->Field(QStringLiteral("section_set_key")).toInt(),
            rows->Field(QStringLiteral("name")).toString()));
        rows->MoveNext();
    }
}

std::shared_ptr<IQVCollectionType> TestCollectionTypes::Item(int32_t position) const {
    // Positions are 1-based. Zero, negative values and anything past Count() give null, e.g. with
    // three types Item(3) is the last one and Item(4) is null.
    if (position < 1 || position > Count()) return nullptr;
    return mTypes[static_cast<size_t>(position - 1)];
}

std::shared_ptr<IQVCollectionType> TestCollectionTypes::ItemByKey(const QString& keyText) const {
    for (const auto& type : mTypes) {
        // Keys match as decimal text, so "12" finds key 12 but "012" or " 12" find nothing.
        if (QString::number(type->Key()) == keyText) return type;
    }
    return nullptr;
}

std::shared_ptr<IQVCollectionType> TestCollectionTypes::ItemByName(const QString& name) const {
    for (const auto& type : mTypes) {
        // The comparison is exact and case-sensitive, and the first type with that name wins.
        if (type->Name() == name) return type;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

QString TestHostObject::Description(const QVariant& arg) {
    // Each call's argument is kept in descriptionArgs for tests to inspect; the returned
    // description never changes.
    descriptionArgs.push_back(arg);
    return mDescription;
}

pugi::xml_node TestHostObject::XMLAppendPath(pugi::xml_node parent, const QVariant& /*arg*/) {
    // Appends one path step such as <section key="12"/>, using the element name and key given at
    // construction; the argument is ignored.
    pugi::xml_node node = parent.append_child(mPathElement);
    node.append_attribute("key").set_value(mKey);
    return node;
}

// The remaining object methods all throw the Unsupported error.
void TestHostObject::Save(pugi::xml_node, const QVariant&) { throw Unsupported("Save"); }
void TestHostObject::XMLAppendData(pugi::xml_node, const QString&) {
    throw Unsupported("XMLAppendData");
}
std::shared_ptr<IQVObject> TestHostObject::XMLResolve(const QString&, pugi::xml_node) {
    throw Unsupported("XMLResolve");
}
int32_t TestHostObject::XMLCount(pugi::xml_node, const QString&) { throw Unsupported("XMLCount"); }
std::shared_ptr<IQVObject> TestHostObject::XMLCreate(const QString&, pugi::xml_node) {
    throw Unsupported("XMLCreate");
}
void TestHostObject::XMLDelete(pugi::xml_node) { throw Unsupported("XMLDelete"); }
void TestHostObject::XMLDeleteCollection(const QString&, pugi::xml_node) {
    throw Unsupported("XMLDeleteCollection");
}
std::shared_ptr<IQVObject> TestHostObject::XMLDuplicate(pugi::xml_node) {
    throw Unsupported("XMLDuplicate");
}
void TestHostObject::XMLMove(pugi::xml_node) { throw Unsupported("XMLMove"); }
pugi::xml_node TestHostObject::XMLDoCommand(pugi::xml_node, pugi::xml_document&) {
    throw Unsupported("XMLDoCommand");
}

// ---------------------------------------------------------------------------------------------

pugi::xml_node TestCommandBuilder::CreateCommand(pugi::xml_document& document,
                                                 const QString& name) {
    // The command element is appended at document level under the given name, converted to UTF-8.
    return document.append_child(name.toUtf8().constData());
}

void TestCommandBuilder::AppendSaveCommand(std::shared_ptr<IQVObject> object,
                                           pugi::xml_document& commands) {
    // All saves share one <save> element: the first call creates it and later calls reuse it. Two
    // calls therefore give one <save> with two <saveObject/> children and two entries in
    // savedObjects.
    pugi::xml_node save = commands.child("save");
    if (!save) save = commands.append_child("save");
    save.append_child("saveObject");
    savedObjects.push_back(std::move(object));
}

// ---------------------------------------------------------------------------------------------

TestFramework::TestFramework(std::shared_ptr<host::Database> database)
    : recorder(database ? std::make_shared<RecordingDatabase>(std::move(database)) : nullptr) {}

std::shared_ptr<IQVCollectionTypes> TestFramework::CollectionTypes() {
    // Without a database there is nothing to read types from, so null is returned.
    if (!recorder) return nullptr;
    // Types are read through the real database, so loading them does not appear in the recorder's
    // log. Each call builds a fresh list.
    return std::make_shared<TestCollectionTypes>(recorder->Real());
}

std::shared_ptr<pugi::xml_document> TestFramework::DoCommand(const pugi::xml_document& command) {
    // The command is logged before the callback check, so even a command that then throws as
    // unsupported is recorded.
    commands << XmlText(command.document_element());
    if (!onCommand) throw Unsupported("DoCommand");
    return onCommand(command);
}

std::shared_ptr<IQVDate> TestFramework::NewDate() {
    // Counts the dates requested so far; each one is a fresh, empty TestDate.
    ++datesMade;
    return std::make_shared<TestDate>();
}

void TestFramework::MessageBox(const QString& text, const QString& title, MessageIconEnum icon) {
    // Each message is kept as title|text|icon, e.g. title "T", text "X" and icon 2 give "T|X|2".
    messages << (title + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(icon));
}

// ---------------------------------------------------------------------------------------------

TestFieldDef::TestFieldDef(int32_t key, QString name, QString fieldTypeName)
    : hostObject(std::make_shared<TestHostObject>(QStringLiteral("field ") + name, "field", key)),
      mKey(key),
      mName(std::move(name)),
      mFieldTypeName(std::move(fieldTypeName)) {}

// Objects passed for saving are kept in the order they arrive, in notified.
void TestFieldDef::NotifySaving(std::shared_ptr<IQVObject> object) {
    notified.push_back(std::move(object));
}

// The cell's host object is described as "cell NAME of section KEY" and uses the section key for
// its path step.
TestHostSectionCell::TestHostSectionCell(std::shared_ptr<TestSection> section,
                                         std::shared_ptr<TestFieldDef> field,
                                         std::shared_ptr<IQVFramework> framework)
    : hostObject(std::make_shared<TestHostObject>(
          QStringLiteral("cell %1 of section %2").arg(field->Name()).arg(section->Key()), "section",
          section->Key())),
      mSection(std::move(section)),
      mField(std::move(field)),
      mFramework(std::move(framework)) {}

void TestHostSectionCell::AcceptCellObject(std::shared_ptr<IQVSectionCellObject> cell,
                                           const QVariant& /*arg*/) {
    // A null cell is rejected with a MissingObject error and is not counted. Otherwise the only
    // effect is that the count of accepted cells goes up.
    if (!cell) throw Error::MissingObject();
    ++acceptedCells;
}

CellSite MakeSite(std::shared_ptr<TestFramework> framework, int32_t sectionKey, int32_t fieldKey,
                  const QString& fieldTypeName) {
    CellSite site;
    site.framework = std::move(framework);
    // The section is built from its key and collection 900; the field and the cell keep the host
    // objects their constructors made.
    site.section = std::make_shared<TestSection>(sectionKey, 900);
    site.field =
        std::make_shared<TestFieldDef>(fieldKey, QStringLiteral("Criteria"), fieldTypeName);
    site.cell = std::make_shared<TestHostSectionCell>(site.section, site.field, site.framework);
    return site;
}

QString XmlText(pugi::xml_node node) {
    std::ostringstream text;
    // format_raw prints with no indentation or line breaks, so a whole element comes out on one
    // line, e.g. <save><saveObject/></save>.
    node.print(text, "", pugi::format_raw);
    return QString::fromStdString(text.str());
}

}  // namespace qvsearch::celltest
