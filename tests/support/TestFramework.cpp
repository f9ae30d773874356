/*
 * Gives component objects under test a framework whose answers come from fields a test sets and
 * whose calls are recorded. The constructor wraps any given database in a RecordingDatabase.
 * DoCommand writes each command's raw XML into commands, then hands the command to onCommand or to
 * the weakly held command target. NewDate, NewSectionCtl and MessageBox count, build or record
 * what they are asked for. XmlText serves both DoCommand and the tests.
 */
#include "support/TestFramework.h"

#include <sstream>

#include "host/db/Database.h"
#include "host/model/HostCollectionTypes.h"
#include "host/model/HostDate.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVObject.h"

namespace qvsearch::test {

// A null database leaves recorder null, so Database() and CollectionTypes() both answer null.
TestFramework::TestFramework(std::shared_ptr<host::Database> database,
                             std::shared_ptr<IQVSession> session, int32_t userKey)
    : recorder(database ? std::make_shared<RecordingDatabase>(std::move(database)) : nullptr),
      mSession(std::move(session)),
      mUserKey(userKey) {}

std::shared_ptr<IQVCollectionTypes> TestFramework::CollectionTypes() {
    if (!recorder) return nullptr;
    // Loads through recorder->Real() on every call, so nothing is kept between requests.
    return host::HostCollectionTypes::Load(recorder->Real());
}

std::shared_ptr<pugi::xml_document> TestFramework::DoCommand(const pugi::xml_document& command) {
    // Recorded before dispatch, so a command that onCommand answers or that then throws still
    // shows in commands.
    commands << XmlText(command.document_element());
    if (onCommand) return onCommand(command);
    // The target is held weakly; once it is destroyed, lock() yields null and the call raises
    // Error.
    const std::shared_ptr<IQVObject> target = mTarget.lock();
    if (!target) throw Error::MissingObject(QStringLiteral("TestFramework::DoCommand"));
    auto reply = std::make_shared<pugi::xml_document>();
    // The root is added before XMLDoCommand runs, so the target writes its answer below "result".
    reply->append_child("result");
    target->XMLDoCommand(command.document_element(), *reply);
    return reply;
}

std::shared_ptr<IQVDate> TestFramework::NewDate() {
    // Counts every call, so a test can check how many dates a component asked for.
    ++datesMade;
    return std::make_shared<host::HostDate>();
}

std::shared_ptr<IQVSectionCtl> TestFramework::NewSectionCtl() {
    if (!sectionCtlFactory)
        throw Error::Object(QStringLiteral("the test host makes no section controls"));
    return sectionCtlFactory();
}

void TestFramework::MessageBox(const QString& text, const QString& title, MessageIconEnum icon) {
    // For example, title "T", text "hi" and icon value 2 give "T|hi|2".
    messages << (title + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(icon));
}

std::shared_ptr<IQVDate> MakeDate(const QDateTime& value, int16_t bias) {
    return std::make_shared<host::HostDate>(value, bias);
}

QString XmlText(pugi::xml_node node) {
    std::ostringstream text;
    // With no indent and format_raw the node prints on one line without added white space, so
    // recorded commands compare as plain strings.
    node.print(text, "", pugi::format_raw);
    return QString::fromStdString(text.str());
}

}  // namespace qvsearch::test
