/*
 * Runs a framework's command documents, choosing the route by the name of the document element. A
 * getData command is answered from a private view that reads the database directly. A save command
 * runs a batch of object saves as one action in one transaction. Any other command goes to the
 * object its path resolves to. Every route resolves paths through ObjectPath, terminates any
 * history cell a path made once the command ends, and puts its answer under the reply's result
 * element. When a save fails, the objects whose Save already ran are brought back in step with the
 * database before the error is rethrown.
 */
#include "host/model/CommandRouter.h"

#include <set>
#include <string_view>
#include <vector>

#include "host/model/ActionScope.h"
#include "host/model/Framework.h"
#include "host/model/HostCommandBuilder.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSession.h"
#include "host/model/ObjectPath.h"
#include "host/model/SectionWords.h"
#include "host/model/XmlNames.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSectionCell.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("CommandRouter::DoCommand");

// Every fault of the document goes through here, so all of them carry the same kind and source.
[[noreturn]] void Fail(const QString& description) {
    throw Error(Error::kObjectError, kSource, description);
}

// The one element child of node; anything else there is a fault of the document.
pugi::xml_node SingleElement(pugi::xml_node node, const QString& what) {
    // Whitespace-only text is skipped, while any other text, comment or second element fails. For
    // example, <object> <a/> </object> yields a, but <object><a/><b/></object> fails.
    pugi::xml_node found;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata &&
            QString::fromUtf8(child.value()).trimmed().isEmpty()) {
            continue;
        }
        if (child.type() != pugi::node_element || found) {
            Fail(QStringLiteral("%1 must hold exactly one element").arg(what));
        }
        found = child;
    }
    if (!found) Fail(QStringLiteral("%1 must hold exactly one element").arg(what));
    return found;
}

// Terminates a history cell a path made for one command.
class HistoryCellGuard {
public:
    // The guard holds only a cell that the path made to show a past version; for any other target
    // it holds nothing and does nothing.
    explicit HistoryCellGuard(const PathTarget& target)
        : mCell(target.isHistoryCell ? target.cell : nullptr) {}
    ~HistoryCellGuard() {
        if (mCell) mCell->Terminate();
    }
    HistoryCellGuard(const HistoryCellGuard&) = delete;
    HistoryCellGuard& operator=(const HistoryCellGuard&) = delete;

private:
    std::shared_ptr<HostSectionCell> mCell;
};

// Puts the answer of an object under the reply's "result" element. Objects create their answer
// either under the document element or at the top of the reply document; an answer built in
// another document is copied.
void AttachAnswer(pugi::xml_document& reply, pugi::xml_node result, pugi::xml_node answer) {
    if (!answer || answer == result) return;
    // pugixml moves nodes only within one document, so an answer from another document is copied
    // instead.
    if (answer.root() != reply.root()) {
        result.append_copy(answer);
        return;
    }
    // An answer left at the top level of the reply is moved under result; an answer already below
    // the document element stays where it is.
    if (answer.parent() == reply.root()) result.append_move(answer);
}

// Brings an object whose Save ran in a rolled-back transaction back in step with the database.
void Unsave(const PathTarget& target) noexcept {
    try {
        if (!target.isComponent) return;
        // The order decides what is reset. A cell target whose object is itself a section cell is
        // marked unsaved, and any other cell target drops its component cell. Otherwise a search
        // target drops its engine and a field target drops its tag.
        if (target.cell) {
            if (const auto cell = std::dynamic_pointer_cast<IQVSectionCell>(target.object)) {
                cell->SetSaved(false);
            } else {
                target.cell->DiscardComponentCell();
            }
        } else if (target.search) {
            target.search->DiscardEngine();
        } else if (target.field) {
            target.field->DiscardTag();
        }
    } catch (...) {
        // The save's own error is the one to report.
    }
}

}  // namespace

std::shared_ptr<pugi::xml_document> CommandRouter::DoCommandText(const QString& text) {
    pugi::xml_document command;
    const QByteArray bytes = text.toUtf8();
    const pugi::xml_parse_result parsed = command.load_buffer(bytes.constData(), bytes.size());
    if (!parsed) {
        // The offset counts bytes of the UTF-8 encoding, not characters of the text.
        Fail(QStringLiteral("the command document is not well-formed: %1 at offset %2")
                 .arg(QString::fromLatin1(parsed.description()))
                 .arg(parsed.offset));
    }
    return DoCommand(command);
}

std::shared_ptr<pugi::xml_document> CommandRouter::DoCommand(const pugi::xml_document& command) {
    const pugi::xml_node root = command.document_element();
    if (!root) Fail(QStringLiteral("the command document is empty"));
    auto reply = std::make_shared<pugi::xml_document>();
    // The result element exists before any route runs, so it is the document element of every
    // reply, even when the command answers nothing.
    pugi::xml_node result = reply->append_child("result");
    const std::string_view name = root.name();
    if (name == "getData") {
        AnswerGetData(root, result);
    } else if (name == HostCommandBuilder::kSaveCommand) {
        RunSave(root, result);
    } else {
        RouteToObject(root, *reply);
    }
    return reply;
}

void CommandRouter::RouteToObject(pugi::xml_node command, pugi::xml_document& reply) {
    const pugi::xml_node object = command.child(HostCommandBuilder::kObject);
    if (!object) {
        Fail(QStringLiteral("the command \"%1\" is not recognized: it names no object")
                 .arg(NameOf(command)));
    }
    const PathTarget target = ObjectPath::Resolve(
        mFramework, SingleElement(object, QStringLiteral("the \"object\" of a command")));
    const HistoryCellGuard guard(target);
    // At this point the reply holds only result, so its document element is result.
    pugi::xml_node result = reply.document_element();
    AttachAnswer(reply, result, target.object->XMLDoCommand(command, reply));
}

void CommandRouter::AnswerGetData(pugi::xml_node command, pugi::xml_node result) {
    const pugi::xml_node path = SingleElement(command, QStringLiteral("the command \"getData\""));
    // A private framework that reads the database itself, so the answer comes from the stored
    // data however this framework's components are set to read it.
    const std::shared_ptr<Framework> view = mFramework.CreateView(kAccessModeDirect);
    struct ViewGuard {
        Framework& view;
        ~ViewGuard() { view.Terminate(); }
    } viewGuard{*view};
    const PathTarget target = ObjectPath::Resolve(*view, path);
    const HistoryCellGuard guard(target);
    // getData reads the data of a cell, so a path that ends at any other object fails.
    if (!target.cell) Fail(QStringLiteral("\"getData\" needs the path of a cell"));
    const std::shared_ptr<IQVSectionCell> cell = target.cell->ComponentCell();
    if (!cell) Fail(QStringLiteral("the %1 has no component cell").arg(target.cell->Describe()));
    // The cell writes its data for the builder's save purpose.
    cell->QVObject()->XMLAppendData(result.append_child("getData"),
                                    QString::fromLatin1(HostCommandBuilder::kSavePurpose));
}

void CommandRouter::RunSave(pugi::xml_node command, pugi::xml_node result) {
    struct SaveItem {
        PathTarget target;
        pugi::xml_node data;
    };
    std::vector<SaveItem> items;
    std::set<int32_t> collections;
    // This first pass checks and resolves every item before anything is written, so a faulty
    // document changes nothing.
    for (pugi::xml_node child : command.children()) {
        if (child.type() == pugi::node_pcdata &&
            QString::fromUtf8(child.value()).trimmed().isEmpty()) {
            continue;
        }
        if (child.type() != pugi::node_element ||
            std::string_view(child.name()) != HostCommandBuilder::kSaveObject) {
            Fail(QStringLiteral("the save document holds \"%1\" where only \"%2\" may be")
                     .arg(NameOf(child), QString::fromLatin1(HostCommandBuilder::kSaveObject)));
        }
        // Items are numbered from 1 in messages: the third item is "save command 3".
        const QString what = QStringLiteral("save command %1").arg(items.size() + 1);
        const pugi::xml_node object = child.child(HostCommandBuilder::kObject);
        const pugi::xml_node data = child.child(HostCommandBuilder::kData);
        if (!object || !data) {
            Fail(QStringLiteral("the %1 lacks \"object\" or \"data\"").arg(what));
        }
        SaveItem item{
            ObjectPath::Resolve(mFramework,
                                SingleElement(object, QStringLiteral("the \"object\" of ") + what)),
            SingleElement(data, QStringLiteral("the \"data\" of ") + what)};
        // No guard holds this history cell, so it is terminated here before the failure leaves the
        // function.
        if (item.target.isHistoryCell) {
            item.target.cell->Terminate();
            Fail(QStringLiteral("the %1 shows a past version and cannot be saved")
                     .arg(item.target.cell->Describe()));
        }
        // A target without a collection key adds nothing, so a save made only of such targets runs
        // without an action.
        if (item.target.collectionKey) collections.insert(*item.target.collectionKey);
        items.push_back(std::move(item));
    }
    // For example, items in collections 4 and 7 fail with "these change 2 collections".
    if (collections.size() > 1) {
        Fail(QStringLiteral("the save commands of one document must change one collection; "
                            "these change %1 collections")
                 .arg(collections.size()));
    }
    // An empty element named like the command is the answer, and it is added even when there are
    // no items.
    result.append_child(HostCommandBuilder::kSaveCommand);
    if (items.empty()) return;

    // ran counts each item whose Save started, including one that threw, so the catch undoes
    // exactly those items.
    size_t ran = 0;
    // The value 0 means no action was begun, because no item named a collection.
    int32_t action = 0;
    // The sections whose criteria this action stored (a cell that keeps no row, the join type,
    // stores none), read inside the transaction so that the save stays all or nothing.
    std::vector<std::shared_ptr<HostSection>> stored;
    try {
        ActionScope scope(mFramework.HostDatabase());
        if (!collections.empty()) {
            action = scope.BeginAction(*collections.begin(), mFramework.UserKey(),
                                       QStringLiteral("Saving changes"));
        }
        for (const SaveItem& item : items) {
            ++ran;
            item.target.object->Save(item.data, QVariant());
        }
        SectionWords words(mFramework.HostDatabase());
        // This second pass runs while the transaction is still open. A section counts as stored
        // when its criteria version equals this action's key.
        for (const SaveItem& item : items) {
            if (!item.target.cell || action == 0) continue;
            auto section = std::dynamic_pointer_cast<HostSection>(item.target.cell->Section());
            if (section && words.CriteriaVersion(section->Key()) == action) {
                stored.push_back(std::move(section));
            }
        }
        scope.Commit();
    } catch (...) {
        // The scope was destroyed when the exception left the try block, so the transaction is
        // already rolled back before Unsave runs.
        for (size_t i = 0; i < ran; ++i) Unsave(items[i].target);
        throw;
    }
    // Their cells show the criteria of this action now; the sections stay locked meanwhile.
    for (const std::shared_ptr<HostSection>& section : stored) section->CriteriaSavedIn(action);
}

}  // namespace qvsearch::host
