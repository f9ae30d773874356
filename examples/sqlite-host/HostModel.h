#pragma once

#include <qvsearch/Error.h>
#include <qvsearch/IQVField.h>
#include <qvsearch/IQVFramework.h>
#include <qvsearch/IQVHostModel.h>
#include <qvsearch/IQVObject.h>
#include <qvsearch/IQVSearchEngine.h>
#include <qvsearch/IQVSectionCell.h>

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class SqliteDatabase;
namespace qvsearch {
class IQVClassFactory;
}

// The few host objects a program that only runs searches gives the component, over a notebook
// of the reference schema. Searching needs: the framework (database, session, user, collection
// types, command routing), and for each stored search its form: sections, each of a section
// type whose fields are the component's field objects, and one host cell per section and field
// that holds the component's cell. Editing criteria, the controls and the results list need
// more (docs/embedding.md); this host declines what it does not offer with an Error.
//
// Ownership: the host holds its objects with shared pointers, and the component holds the host
// objects it is given. The two reference each other (a field holds its definition, the
// definition holds the field), so ExampleSearch::Terminate() must run before the last pointer
// is dropped: it terminates the cells, the fields and the engine, which release what they hold.

// What every host object answers as an IQVObject: a path in the command XML (one element per
// object, "<search key='7'/>") and a description; the editing operations are declined.
class HostObject : public virtual qvsearch::IQVObject {
public:
    std::shared_ptr<qvsearch::IQVUnknown> Object() override { return nullptr; }
    QString Description(const QVariant&) override { return mElement + " " + QString::number(mKey); }
    void Save(pugi::xml_node, const QVariant&) override { throw Declined("Save"); }
    void XMLAppendData(pugi::xml_node, const QString&) override {}
    pugi::xml_node XMLAppendPath(pugi::xml_node parent, const QVariant&) override;
    std::shared_ptr<qvsearch::IQVObject> XMLResolve(const QString&, pugi::xml_node) override {
        throw Declined("XMLResolve");
    }
    int32_t XMLCount(pugi::xml_node, const QString&) override { throw Declined("XMLCount"); }
    std::shared_ptr<qvsearch::IQVObject> XMLCreate(const QString&, pugi::xml_node) override {
        throw Declined("XMLCreate");
    }
    void XMLDelete(pugi::xml_node) override { throw Declined("XMLDelete"); }
    void XMLDeleteCollection(const QString&, pugi::xml_node) override {
        throw Declined("XMLDeleteCollection");
    }
    std::shared_ptr<qvsearch::IQVObject> XMLDuplicate(pugi::xml_node) override {
        throw Declined("XMLDuplicate");
    }
    void XMLMove(pugi::xml_node) override { throw Declined("XMLMove"); }
    pugi::xml_node XMLDoCommand(pugi::xml_node, pugi::xml_document&) override {
        throw Declined("XMLDoCommand");
    }

protected:
    HostObject(const char* element, int32_t key) : mElement(element), mKey(key) {}
    qvsearch::Error Declined(const char* method) const;

private:
    QString mElement;
    int32_t mKey;
};

class ExampleSearch;

// The framework: what the component asks the host for. One per connection and user.
class ExampleFramework : public qvsearch::IQVFramework {
public:
    ExampleFramework(std::shared_ptr<SqliteDatabase> database, int32_t userKey, int32_t sessionKey,
                     int32_t ownerTypeKey);

    // Commands the component sends through DoCommand are addressed by the path of an object;
    // this host's only addressees are the engines of its searches.
    void AddSearch(const std::shared_ptr<ExampleSearch>& search);
    void RemoveSearch(int32_t searchKey) { mSearches.erase(searchKey); }

    QString TypeName() const override { return QStringLiteral("Framework"); }
    std::shared_ptr<qvsearch::IQVDatabase> Database() override;
    // The component reads the criteria rows itself (kAccessModeDirect).
    int32_t AccessMode() const override { return qvsearch::kAccessModeDirect; }
    std::shared_ptr<qvsearch::IQVSession> Session() override { return mSession; }
    // The grantee key the access view is filtered by: the user's key.
    int32_t UserKey() const override { return mUserKey; }
    QString AccessViewName() const override { return QStringLiteral("qvv_collection_access"); }
    std::shared_ptr<qvsearch::IQVCollectionTypes> CollectionTypes() override { return mTypes; }
    int32_t OwnerCollectionTypeKey() const override { return mOwnerTypeKey; }
    void Log(const QString& line) override;
    std::shared_ptr<pugi::xml_document> DoCommand(const pugi::xml_document& command) override;
    QVariant CollectionCreationValue() const override { return QVariant(); }
    std::shared_ptr<qvsearch::IQVCommandBuilder> NewCommandBuilder() override;
    std::shared_ptr<qvsearch::IQVDate> NewDate() override;
    void MessageBox(const QString& text, const QString& title,
                    qvsearch::MessageIconEnum icon) override;
    std::shared_ptr<qvsearch::IQVSectionCtl> NewSectionCtl() override;

private:
    std::shared_ptr<SqliteDatabase> mDatabase;
    int32_t mUserKey;
    int32_t mOwnerTypeKey;
    std::shared_ptr<qvsearch::IQVSession> mSession;
    std::shared_ptr<qvsearch::IQVCollectionTypes> mTypes;
    std::map<int32_t, std::weak_ptr<ExampleSearch>> mSearches;
};

class ExampleSection;

// A stored search (a row of eln_searches) with its form (the sections of its collection) and
// its engine, made by the class name the row names.
class ExampleSearch : public qvsearch::IQVSearch,
                      public HostObject,
                      public std::enable_shared_from_this<ExampleSearch> {
public:
    // Reads the search, its form and the fields of the form's section types; creates the
    // component's field objects and cells. Raises qvsearch::Error.
    static std::shared_ptr<ExampleSearch> Load(const qvsearch::IQVClassFactory& factory,
                                               const std::shared_ptr<ExampleFramework>& framework,
                                               SqliteDatabase& database, int32_t searchKey);

    // The component's cell of the form's first section for the field named fieldName.
    std::shared_ptr<qvsearch::IQVSectionCell> Cell(const QString& fieldName) const;
    // Terminates every component object of the search, cells first, then fields, then the
    // engine; nothing of the component is alive afterwards. Call it once, also on error paths.
    void Terminate();

    QString TypeName() const override { return QStringLiteral("Search"); }
    int32_t Key() const override { return mKey; }
    QString Title() const override { return mTitle; }
    QString ConfigXml() const override { return mConfigXml; }
    std::shared_ptr<qvsearch::IQVConfigurationSaver> CollectionType() override { return nullptr; }
    std::shared_ptr<qvsearch::IQVObject> QVObject() override { return shared_from_this(); }
    std::shared_ptr<qvsearch::IQVForm> Form() override;
    void NotifySaving(std::shared_ptr<qvsearch::IQVObject>) override {}
    std::shared_ptr<qvsearch::IQVSearchEngine> Engine() override { return mEngine; }

private:
    ExampleSearch(int32_t key, QString title, QString configXml);

    int32_t mKey;
    QString mTitle;
    QString mConfigXml;
    std::shared_ptr<qvsearch::IQVSearchEngine> mEngine;
    std::vector<std::shared_ptr<ExampleSection>> mSections;
    std::vector<std::shared_ptr<qvsearch::IQVField>> mFields;
};
