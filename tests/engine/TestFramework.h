#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <pugixml.hpp>

#include "qvsearch/IQVFramework.h"

namespace qvsearch::host {
class Database;
}

namespace qvsearch::test {

// The framework object the engine tests hand to an engine: the real host database object,
// session, collection types and command builder, and a command routing that delivers every
// command document to one target object's XMLDoCommand, as the host does after resolving the
// command's path. It records log lines, message boxes and the commands it routed.
class TestFramework : public IQVFramework {
public:
    TestFramework(std::shared_ptr<host::Database> database, std::shared_ptr<IQVSession> session,
                  int32_t userKey);

    // The object commands are delivered to (not kept alive).
    void SetCommandTarget(std::weak_ptr<IQVObject> target) { mTarget = std::move(target); }
    void SetAccessMode(int32_t mode) { mAccessMode = mode; }
    // The database object handed to the component instead of the connection itself (a layer
    // over it); null hands the connection.
    void SetDatabaseObject(std::shared_ptr<IQVDatabase> database) {
        mDatabaseObject = std::move(database);
    }
    // Reloads the collection types from the database (after a test adds one).
    void ReloadCollectionTypes();

    QString TypeName() const override { return QStringLiteral("TestFramework"); }
    std::shared_ptr<IQVDatabase> Database() override;
    int32_t AccessMode() const override { return mAccessMode; }
    std::shared_ptr<IQVSession> Session() override { return mSession; }
    int32_t UserKey() const override { return mUserKey; }
    QString AccessViewName() const override { return QStringLiteral("QVV_collection_access"); }
    std::shared_ptr<IQVCollectionTypes> CollectionTypes() override { return mTypes; }
    int32_t OwnerCollectionTypeKey() const override { return 0; }
    void Log(const QString& line) override { log << line; }
    // The reply's root is "result"; the target's answer element is below it.
    std::shared_ptr<pugi::xml_document> DoCommand(const pugi::xml_document& command) override;
    QVariant CollectionCreationValue() const override { return QStringLiteral("creation"); }
    std::shared_ptr<IQVCommandBuilder> NewCommandBuilder() override;
    std::shared_ptr<IQVDate> NewDate() override;
    void MessageBox(const QString& text, const QString& title, MessageIconEnum icon) override;

    QStringList log;
    QStringList messages;  // "title|text"
    // The command documents routed, as raw XML text, in order.
    QStringList commands;

private:
    std::shared_ptr<host::Database> mDatabase;
    std::shared_ptr<IQVDatabase> mDatabaseObject;
    std::shared_ptr<IQVSession> mSession;
    std::shared_ptr<IQVCollectionTypes> mTypes;
    std::weak_ptr<IQVObject> mTarget;
    const int32_t mUserKey;
    int32_t mAccessMode = 2;
};

// The raw XML text of a node.
QString XmlText(pugi::xml_node node);

}  // namespace qvsearch::test
