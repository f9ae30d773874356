#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "host/model/SectionLocks.h"
#include "qvsearch/IQVFramework.h"

namespace qvsearch::host {

class CommandRouter;
class ComponentLibrary;
class Database;
class FileLog;
class HostCollectionTypes;
class HostSession;
class HostUi;
class ObjectCache;

// The framework object: what the host gives the component (database, session, user, collection
// types, log, command routing, host services), and the host's own view of the same: the
// component library, the host objects loaded so far (ObjectCache) and the section write locks.
//
// Lifetime: component objects hold the framework until they are terminated, and the framework
// holds (through its ObjectCache) the host objects that hold them. Terminate() breaks that ring:
// the owner (Notebook) calls it before letting go; afterwards the framework answers no more
// commands and creates no more objects.
class Framework : public IQVFramework, public std::enable_shared_from_this<Framework> {
public:
    struct Parts {
        std::shared_ptr<host::Database> database;   // required
        std::shared_ptr<ComponentLibrary> library;  // required
        std::shared_ptr<HostSession> session;       // required
        std::shared_ptr<FileLog> log;               // nullptr: lines are dropped
        std::shared_ptr<HostUi> ui;                 // nullptr: messages go to standard error
        int32_t accessMode = kAccessModeDirect;
        // The collection type whose collections name the owners, by name; 0 when the notebook
        // has no such type.
        QString ownerCollectionTypeName = QStringLiteral("Person");
    };

    // Raises Error when a required part is missing.
    static std::shared_ptr<Framework> Create(Parts parts);
    ~Framework() override;

    // --- IQVFramework -------------------------------------------------------------------------
    QString TypeName() const override { return QStringLiteral("Framework"); }
    std::shared_ptr<IQVDatabase> Database() override;
    int32_t AccessMode() const override { return mParts.accessMode; }
    std::shared_ptr<IQVSession> Session() override;
    int32_t UserKey() const override;
    QString AccessViewName() const override { return QStringLiteral("qvv_collection_access"); }
    std::shared_ptr<IQVCollectionTypes> CollectionTypes() override;
    int32_t OwnerCollectionTypeKey() const override { return mOwnerCollectionTypeKey; }
    void Log(const QString& line) override;
    std::shared_ptr<pugi::xml_document> DoCommand(const pugi::xml_document& command) override;
    // The key of the current user's owner collection (a collection of the owner type named by
    // the user's last name, the lowest key when several are); null when there is none. New
    // collections get it as their owner. Looked up when first asked for: a search never asks.
    QVariant CollectionCreationValue() const override;
    std::shared_ptr<IQVCommandBuilder> NewCommandBuilder() override;
    std::shared_ptr<IQVDate> NewDate() override;
    void MessageBox(const QString& text, const QString& title, MessageIconEnum icon) override;
    // Made by the user interface; the command line has none and raises Error.
    std::shared_ptr<IQVSectionCtl> NewSectionCtl() override;

    // --- The host's side ----------------------------------------------------------------------
    host::Database& HostDatabase() const { return *mParts.database; }
    ComponentLibrary& Library() const { return *mParts.library; }
    HostSession& HostSessionObject() const { return *mParts.session; }
    // The write locks as this framework's session holds them.
    SectionLocks Locks() const;
    ObjectCache& Objects();
    CommandRouter& Router();
    // Reads the collection types again (after types were added).
    void ReloadCollectionTypes();

    // A private framework over the same database, session, library and log with another access
    // mode and its own, empty object cache. The caller terminates it when done.
    std::shared_ptr<Framework> CreateView(int32_t accessMode);
    // A framework of the same session, user, library, log and access mode over another
    // connection to the same notebook (work on another thread: a connection belongs to the
    // thread that opened it), with its own, empty object cache and no user interface (messages
    // go to standard error). The caller terminates it when done.
    std::shared_ptr<Framework> CreateOnConnection(std::shared_ptr<host::Database> database) const;

    // Terminates every host object loaded through this framework (and their component objects)
    // and stops routing. Never throws; calling it twice does nothing more.
    void Terminate();
    bool IsTerminated() const { return mTerminated; }

private:
    explicit Framework(Parts parts);
    void Load();

    // Constant after construction.
    const Parts mParts;
    int32_t mOwnerCollectionTypeKey = 0;
    // Set on first use (CollectionCreationValue).
    mutable std::optional<QVariant> mCreationValue;

    std::shared_ptr<HostCollectionTypes> mCollectionTypes;
    std::unique_ptr<ObjectCache> mObjects;
    std::unique_ptr<CommandRouter> mRouter;
    bool mTerminated = false;
};

}  // namespace qvsearch::host
