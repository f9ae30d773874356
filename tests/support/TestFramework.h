#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "qvsearch/IQVFramework.h"
#include "support/RecordingDatabase.h"
#include "support/TestCommandBuilder.h"

namespace qvsearch::host {
class Database;
}

namespace qvsearch::test {

// The framework object the tests hand to component objects that they create themselves: the
// real host database object behind a RecordingDatabase, the host's collection types (read
// afresh for every request, as the host does), dates and command builder. Command documents go
// to onCommand when it is set, else to the command target's XMLDoCommand, as the host delivers
// them after resolving their path. It writes down the log lines, message boxes and command
// documents it was given.
class TestFramework : public IQVFramework {
public:
    // database may be null for tests that run no statement; session may be null.
    explicit TestFramework(std::shared_ptr<host::Database> database,
                           std::shared_ptr<IQVSession> session = nullptr, int32_t userKey = 1);

    // What Database() hands the component; null without a database.
    const std::shared_ptr<RecordingDatabase> recorder;
    int32_t accessMode = 2;
    int32_t ownerCollectionTypeKey = 0;
    // Answers DoCommand instead of the command target.
    std::function<std::shared_ptr<pugi::xml_document>(const pugi::xml_document&)> onCommand;
    // The command documents given to DoCommand, as raw XML text, in order.
    QStringList commands;
    QStringList log;
    QStringList messages;  // "title|text|icon"
    const std::shared_ptr<TestCommandBuilder> builder = std::make_shared<TestCommandBuilder>();
    // Makes the section controls NewSectionCtl hands out; without it NewSectionCtl raises Error.
    std::function<std::shared_ptr<IQVSectionCtl>()> sectionCtlFactory;
    int datesMade = 0;

    // The object commands are delivered to (not kept alive).
    void SetCommandTarget(std::weak_ptr<IQVObject> target) { mTarget = std::move(target); }

    QString TypeName() const override { return QStringLiteral("TestFramework"); }
    std::shared_ptr<IQVDatabase> Database() override { return recorder; }
    int32_t AccessMode() const override { return accessMode; }
    std::shared_ptr<IQVSession> Session() override { return mSession; }
    int32_t UserKey() const override { return mUserKey; }
    QString AccessViewName() const override { return QStringLiteral("QVV_collection_access"); }
    // Null without a database.
    std::shared_ptr<IQVCollectionTypes> CollectionTypes() override;
    int32_t OwnerCollectionTypeKey() const override { return ownerCollectionTypeKey; }
    void Log(const QString& line) override { log << line; }
    // The target's reply has the root "result", its answer below it. Raises Error (missing
    // object) when there is neither onCommand nor a live target.
    std::shared_ptr<pugi::xml_document> DoCommand(const pugi::xml_document& command) override;
    QVariant CollectionCreationValue() const override { return QStringLiteral("creation"); }
    std::shared_ptr<IQVCommandBuilder> NewCommandBuilder() override { return builder; }
    std::shared_ptr<IQVDate> NewDate() override;
    void MessageBox(const QString& text, const QString& title, MessageIconEnum icon) override;
    std::shared_ptr<IQVSectionCtl> NewSectionCtl() override;

private:
    const std::shared_ptr<IQVSession> mSession;
    const int32_t mUserKey;
    std::weak_ptr<IQVObject> mTarget;
};

// A host date object holding value (a wall-clock reading) and bias.
std::shared_ptr<IQVDate> MakeDate(const QDateTime& value, int16_t bias);

// The raw XML text of a node.
QString XmlText(pugi::xml_node node);

}  // namespace qvsearch::test
