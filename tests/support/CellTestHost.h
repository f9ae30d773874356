#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/Types.h"

namespace qvsearch::host {
class Database;
}

// Small host objects for the tests of the query cells and fields: the framework, the host
// section cell with its section and field definition, the host's own IQVObject of those, date
// objects, command builder and collection types. The database behind them is always the real
// host database object; RecordingDatabase only notes the statements on their way to it.
namespace qvsearch::celltest {

// A host date object; a new one holds no date (ZeroDate) and bias 0.
class TestDate : public IQVDate {
public:
    QString TypeName() const override { return QStringLiteral("TestDate"); }
    QDateTime Value() const override { return mValue; }
    void SetValue(const QDateTime& value) override { mValue = value; }
    int16_t Bias() const override { return mBias; }
    void SetBias(int16_t bias) override { mBias = bias; }

private:
    QDateTime mValue = ZeroDate();
    int16_t mBias = 0;
};

std::shared_ptr<IQVDate> MakeDate(const QDateTime& value, int16_t bias);

// The real host database object with a note of every statement run through it, in order (the
// command text for ExecuteCommand). Everything is passed on unchanged.
class RecordingDatabase : public IQVDatabase {
public:
    explicit RecordingDatabase(std::shared_ptr<host::Database> database);

    // Statements run so far and the parameters each was given.
    QStringList statements;
    std::vector<Params> parameters;
    void Clear();
    // The database itself, for the test host's own reads (not noted).
    IQVDatabase& Real() const;

    QString TypeName() const override;
    int32_t DatabaseKind() const override;
    std::shared_ptr<IQVConnection> Connection() override;
    QString WildcardText(int32_t which) const override;
    QString SqlLiteral(const QVariant& value, bool pattern) const override;
    QString TableAlias(const QString& alias) const override;
    QString IsNullTest(const QString& column) const override;
    QString ParameterMarker(const QString& name) const override;
    QVariant DatabaseValue(const QVariant& value) const override;
    QString LowerCaseFunction() const override;
    QString AuditTablePrefix() const override;
    void Execute(const QString& statement, const Params& params) override;
    std::shared_ptr<IQVCommand> NewCommand() override;
    void ExecuteCommand(IQVCommand& command) override;
    std::shared_ptr<IQVRecordset> OpenRecordset(const QString& statement, int32_t cursorType,
                                                int32_t lockType, int32_t options) override;
    std::shared_ptr<IQVRecordset> OpenParameterRecordset(const QString& statement,
                                                         const Params& params) override;
    QVariant QueryValue(const QString& statement) override;
    QVariant ParameterQueryValue(const QString& statement, const Params& params) override;

private:
    void Note(const QString& statement, const Params& params);
    std::shared_ptr<host::Database> mDatabase;
};

class TestCollectionType : public IQVCollectionType {
public:
    TestCollectionType(int32_t key, QString name) : mKey(key), mName(std::move(name)) {}
    QString TypeName() const override { return QStringLiteral("TestCollectionType"); }
    int32_t Key() const override { return mKey; }
    QString Name() const override { return mName; }

private:
    const int32_t mKey;
    const QString mName;
};

// The collection types of the database (eln_collection_types), read when created (the framework
// makes a new list for each request, so a type deleted since is gone from the next one). One object
// per type, so that lookups of the same type give the same object.
class TestCollectionTypes : public IQVCollectionTypes {
public:
    explicit TestCollectionTypes(IQVDatabase& database);
    QString TypeName() const override { return QStringLiteral("TestCollectionTypes"); }
    int32_t Count() const override { return static_cast<int32_t>(mTypes.size()); }
    std::shared_ptr<IQVCollectionType> Item(int32_t position) const override;
    std::shared_ptr<IQVCollectionType> ItemByKey(const QString& keyText) const override;
    std::shared_ptr<IQVCollectionType> ItemByName(const QString& name) const override;

private:
    std::vector<std::shared_ptr<TestCollectionType>> mTypes;
};

// The host's own IQVObject of a section cell or field definition: a description and a path
// step "<pathElement key=K>".
class TestHostObject : public IQVObject {
public:
    TestHostObject(QString description, const char* pathElement, int32_t key)
        : mDescription(std::move(description)), mPathElement(pathElement), mKey(key) {}

    // The arguments Description was asked with.
    std::vector<QVariant> descriptionArgs;

    QString TypeName() const override { return QStringLiteral("TestHostObject"); }
    std::shared_ptr<IQVUnknown> Object() override { return nullptr; }
    QString Description(const QVariant& arg) override;
    void Save(pugi::xml_node, const QVariant&) override;
    void XMLAppendData(pugi::xml_node, const QString&) override;
    pugi::xml_node XMLAppendPath(pugi::xml_node parent, const QVariant& arg) override;
    std::shared_ptr<IQVObject> XMLResolve(const QString&, pugi::xml_node) override;
    int32_t XMLCount(pugi::xml_node, const QString&) override;
    std::shared_ptr<IQVObject> XMLCreate(const QString&, pugi::xml_node) override;
    void XMLDelete(pugi::xml_node) override;
    void XMLDeleteCollection(const QString&, pugi::xml_node) override;
    std::shared_ptr<IQVObject> XMLDuplicate(pugi::xml_node) override;
    void XMLMove(pugi::xml_node) override;
    pugi::xml_node XMLDoCommand(pugi::xml_node, pugi::xml_document&) override;

private:
    const QString mDescription;
    const char* const mPathElement;
    const int32_t mKey;
};

// Makes "<name>" command elements and notes the objects it was asked to save.
class TestCommandBuilder : public IQVCommandBuilder {
public:
    std::vector<std::shared_ptr<IQVObject>> savedObjects;

    QString TypeName() const override { return QStringLiteral("TestCommandBuilder"); }
    pugi::xml_node CreateCommand(pugi::xml_document& document, const QString& name) override;
    // Adds a "saveObject" element under the document's "save" element.
    void AppendSaveCommand(std::shared_ptr<IQVObject> object,
                           pugi::xml_document& commands) override;
};

class TestFramework : public IQVFramework {
public:
    // database may be null for tests that run no statement.
    explicit TestFramework(std::shared_ptr<host::Database> database);

    std::shared_ptr<RecordingDatabase> recorder;
    int32_t accessMode = 2;
    int32_t ownerCollectionTypeKey = 0;
    // Answers DoCommand; the command documents sent are noted as XML text.
    std::function<std::shared_ptr<pugi::xml_document>(const pugi::xml_document&)> onCommand;
    QStringList commands;
    QStringList log;
    QStringList messages;  // "title|text|icon"
    std::shared_ptr<TestCommandBuilder> builder = std::make_shared<TestCommandBuilder>();
    int datesMade = 0;

    QString TypeName() const override { return QStringLiteral("TestFramework"); }
    std::shared_ptr<IQVDatabase> Database() override { return recorder; }
    int32_t AccessMode() const override { return accessMode; }
    std::shared_ptr<IQVSession> Session() override { return nullptr; }
    int32_t UserKey() const override { return 1; }
    QString AccessViewName() const override { return QStringLiteral("QVV_collection_access"); }
    std::shared_ptr<IQVCollectionTypes> CollectionTypes() override;
    int32_t OwnerCollectionTypeKey() const override { return ownerCollectionTypeKey; }
    void Log(const QString& line) override { log << line; }
    std::shared_ptr<pugi::xml_document> DoCommand(const pugi::xml_document& command) override;
    QVariant CollectionCreationValue() const override { return QVariant(); }
    std::shared_ptr<IQVCommandBuilder> NewCommandBuilder() override { return builder; }
    std::shared_ptr<IQVDate> NewDate() override;
    void MessageBox(const QString& text, const QString& title, MessageIconEnum icon) override;
};

class TestSection : public IQVSection {
public:
    TestSection(int32_t key, int32_t collectionKey) : mKey(key), mCollectionKey(collectionKey) {}
    QString TypeName() const override { return QStringLiteral("TestSection"); }
    int32_t Key() const override { return mKey; }
    int32_t CollectionKey() const override { return mCollectionKey; }
    std::shared_ptr<IQVSectionType> SectionType() override { return nullptr; }
    std::shared_ptr<IQVHostSectionCell> Cell(const std::shared_ptr<IQVFieldDef>&) override {
        return nullptr;
    }

private:
    const int32_t mKey;
    const int32_t mCollectionKey;
};

class TestFieldDef : public IQVFieldDef {
public:
    TestFieldDef(int32_t key, QString name, QString fieldTypeName);

    QString configXml;
    // The component's field object of this column; not kept alive by the definition.
    std::weak_ptr<IQVField> tag;
    std::shared_ptr<TestHostObject> hostObject;
    // The objects that told the definition they are about to store their configuration.
    std::vector<std::shared_ptr<IQVObject>> notified;

    QString TypeName() const override { return QStringLiteral("TestFieldDef"); }
    int32_t Key() const override { return mKey; }
    QString Name() const override { return mName; }
    QString FieldTypeName() const override { return mFieldTypeName; }
    QString ConfigXml() const override { return configXml; }
    std::shared_ptr<IQVField> Tag() override { return tag.lock(); }
    std::shared_ptr<IQVObject> QVObject() override { return hostObject; }
    std::shared_ptr<IQVSectionType> SectionType() override { return nullptr; }
    void NotifySaving(std::shared_ptr<IQVObject> object) override;

private:
    const int32_t mKey;
    const QString mName;
    const QString mFieldTypeName;
};

class TestHostSectionCell : public IQVHostSectionCell {
public:
    TestHostSectionCell(std::shared_ptr<TestSection> section, std::shared_ptr<TestFieldDef> field,
                        std::shared_ptr<IQVFramework> framework);

    std::optional<int32_t> historyAction;
    // The component's cell of this host cell; not kept alive here.
    std::weak_ptr<IQVUnknown> object;
    std::shared_ptr<TestHostObject> hostObject;
    int acceptedCells = 0;

    QString TypeName() const override { return QStringLiteral("TestHostSectionCell"); }
    std::shared_ptr<IQVSection> Section() override { return mSection; }
    std::shared_ptr<IQVFieldDef> Field() override { return mField; }
    std::optional<int32_t> HistoryAction() const override { return historyAction; }
    std::shared_ptr<IQVUnknown> Object() override { return object.lock(); }
    std::shared_ptr<IQVObject> QVObject() override { return hostObject; }
    std::shared_ptr<IQVFramework> Framework() override { return mFramework; }
    void AcceptCellObject(std::shared_ptr<IQVSectionCellObject> cell, const QVariant&) override;

private:
    std::shared_ptr<TestSection> mSection;
    std::shared_ptr<TestFieldDef> mField;
    std::shared_ptr<IQVFramework> mFramework;
};

// A section of a search form with one field: the host objects a cell lives among.
struct CellSite {
    std::shared_ptr<TestFramework> framework;
    std::shared_ptr<TestSection> section;
    std::shared_ptr<TestFieldDef> field;
    std::shared_ptr<TestHostSectionCell> cell;
};

// A site for section sectionKey of collection 900 with field fieldKey named "Criteria" of type
// fieldTypeName.
CellSite MakeSite(std::shared_ptr<TestFramework> framework, int32_t sectionKey, int32_t fieldKey,
                  const QString& fieldTypeName = QStringLiteral("Query"));

// The raw XML text of a node.
QString XmlText(pugi::xml_node node);

}  // namespace qvsearch::celltest
