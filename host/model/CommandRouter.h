#pragma once

#include <QString>
#include <memory>
#include <pugixml.hpp>

namespace qvsearch::host {

class Framework;
struct PathTarget;

// Runs the command documents of a framework (IQVFramework::DoCommand). The document element is
// the command; the reply's document element is "result" and holds what the command answered:
//
//   <search joinType="2"><object>PATH</object></search>, <saveSearchResults>..., and any other
//       command with an "object" child: the path is resolved (ObjectPath) and the addressed
//       object's XMLDoCommand runs the command; the element it returns goes under "result". The
//       engines answer an empty <search/> and <saveSearchResults/>: a search's hits are rows of
//       the session's hit list (HitList reads them), not nodes of the reply.
//   <getData>PATH</getData>: answered by the host. PATH addresses a cell; the host creates the
//       cell through its field in a private framework that reads the database itself (access
//       mode 2) and puts the cell's XML under "result/getData".
//   <save>...</save> (HostCommandBuilder): every object named is resolved first; then, in one
//       transaction and one action of the objects' collection, each object's Save runs with its
//       data. All or nothing: on any error the transaction is rolled back, the cells that ran
//       are marked unsaved and engines and fields that ran are read afresh on next use.
//
// A fault of the document itself (empty, no path, unknown path element, unknown key, objects
// of two collections in one save) raises Error with source "CommandRouter::DoCommand" before
// anything is changed; errors of the objects reach the caller unchanged.
class CommandRouter {
public:
    // framework owns the router.
    explicit CommandRouter(Framework& framework) : mFramework(framework) {}
    CommandRouter(const CommandRouter&) = delete;
    CommandRouter& operator=(const CommandRouter&) = delete;

    std::shared_ptr<pugi::xml_document> DoCommand(const pugi::xml_document& command);
    // Parses text and runs it; raises Error for a document that is not well-formed.
    std::shared_ptr<pugi::xml_document> DoCommandText(const QString& text);

private:
    void RouteToObject(pugi::xml_node command, pugi::xml_document& reply);
    void AnswerGetData(pugi::xml_node command, pugi::xml_node result);
    void RunSave(pugi::xml_node command, pugi::xml_node result);

    Framework& mFramework;
};

}  // namespace qvsearch::host
