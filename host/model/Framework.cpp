/*
 * Builds and tears down the framework that gives the component its database, session, collection
 * types and services. Create checks the required parts, installs the database's transaction-start
 * and hit-list hooks, and constructs the object. It then loads the collection types and the owner
 * type key. Views and connection frameworks are made from an existing framework's parts. Objects
 * and Router refuse once Terminate has run, and Terminate shuts the object cache down once.
 */
#include "host/model/Framework.h"

#include "host/db/Database.h"
#include "host/model/CommandRouter.h"
#include "host/model/ComponentLibrary.h"
#include "host/model/ConsoleUi.h"
#include "host/model/FileLog.h"
#include "host/model/HitListSearch.h"
#include "host/model/HostCollectionTypes.h"
#include "host/model/HostCommandBuilder.h"
#include "host/model/HostDate.h"
#include "host/model/HostSession.h"
#include "host/model/HostUi.h"
#include "host/model/ObjectCache.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {
const QString kSource = QStringLiteral("Framework");
}  // namespace

std::shared_ptr<Framework> Framework::Create(Parts parts) {
    if (!parts.database || !parts.library || !parts.session) {
        throw Error(Error::kObjectError, kSource + QStringLiteral("::Create"),
                    QStringLiteral("a framework needs a database, a component library and a "
                                   "session"));
    }
    if (parts.database->GetBackend() == Backend::kPostgres) {
        // The writes of one session wait for each other, so that two programs in one session
        // cannot interleave the statements that replace its hit list: every transaction of the
        // connection begins by locking the session's row. Other sessions are not held up. (On
        // SQLite every write transaction holds the notebook's write lock already.)
        host::Database* const database = parts.database.get();
        const int32_t sessionKey = parts.session->Key();
        // The session key is copied into the hook, so the hook refers to the database alone and
        // not to a framework.
        database->SetTransactionStart([database, sessionKey]() {
            database->Run(QStringLiteral("SELECT primary_key FROM eln_sessions"
                                         " WHERE primary_key = :sesKey FOR UPDATE"),
                          {{QStringLiteral(":sesKey"), sessionKey}},
                          QStringLiteral("Framework.LockSession"));
        });
    }
    {
        // A hit list written by no named search (HitListSearchScope) is found by a search the
        // notebook cannot name: the session's record of the one before goes with its hits.
        host::Database* const database = parts.database.get();
        database->SetHitListNote([database](int32_t sessionKey) {
            HitListSearch(*database).SetOfSession(sessionKey, std::nullopt);
        });
    }
    // Load runs only after the shared pointer owns the object, because weak_from_this is empty
    // during construction.
    std::shared_ptr<Framework> framework(new Framework(std::move(parts)));
    framework->Load();
    return framework;
}

Framework::Framework(Parts parts)
    : mParts(std::move(parts)),
      mObjects(std::make_unique<ObjectCache>(*this)),
      mRouter(std::make_unique<CommandRouter>(*this)) {}

Framework::~Framework() { Terminate(); }

void Framework::Load() {
    mCollectionTypes = HostCollectionTypes::Load(*mParts.database, weak_from_this());
    const std::shared_ptr<IQVCollectionType> ownerType =
        mCollectionTypes->ItemByName(mParts.ownerCollectionTypeName);
    // A notebook without the owner type gets key 0, and CollectionCreationValue then skips its
    // query.
    mOwnerCollectionTypeKey = ownerType ? ownerType->Key() : 0;
}

QVariant Framework::CollectionCreationValue() const {
    // The result is cached after the first call, a null result too, so a user with no owner
    // collection costs only one query.
    if (mCreationValue) return *mCreationValue;
    QVariant value;
    if (mOwnerCollectionTypeKey != 0) {
        host::Database& database = *mParts.database;
        // The database supplies its own parameter marker syntax for :tKey and :uKey.
        const QVariant owner = database.ParameterQueryValue(
            QStringLiteral(
                "SELECT MIN(section_set_key) FROM eln_collections"
                " WHERE collection_type_key = %1 AND section_set_key <> collection_type_key"
                " AND name = (SELECT last_name FROM eln_users WHERE primary_key = %2)")
                .arg(database.ParameterMarker(QStringLiteral(":tKey")),
                     database.ParameterMarker(QStringLiteral(":uKey"))),
            {{QStringLiteral(":tKey"), mOwnerCollectionTypeKey},
             {QStringLiteral(":uKey"), mParts.session->UserKey()}});
        // No matching collection gives null; a found key of 42 gives the QVariant int 42.
        if (!owner.isNull()) value = owner.toInt();
    }
    mCreationValue = value;
    return value;
}

std::shared_ptr<IQVDatabase> Framework::Database() { return mParts.database; }

std::shared_ptr<IQVSession> Framework::Session() { return mParts.session; }

int32_t Framework::UserKey() const { return mParts.session->UserKey(); }

std::shared_ptr<IQVCollectionTypes> Framework::CollectionTypes() { return mCollectionTypes; }

void Framework::ReloadCollectionTypes() {
    mCollectionTypes = HostCollectionTypes::Load(*mParts.database, weak_from_this());
}

void Framework::Log(const QString& line) {
    if (mParts.log) mParts.log->Write(line);
}

std::shared_ptr<pugi::xml_document> Framework::DoCommand(const pugi::xml_document& command) {
    return Router().DoCommand(command);
}

std::shared_ptr<IQVCommandBuilder> Framework::NewCommandBuilder() {
    return std::make_shared<HostCommandBuilder>();
}

std::shared_ptr<IQVDate> Framework::NewDate() { return std::make_shared<HostDate>(); }

void Framework::MessageBox(const QString& text, const QString& title, MessageIconEnum icon) {
    if (mParts.ui) {
        mParts.ui->ShowMessage(text, title, icon);
    } else {
        // With no user interface, a temporary ConsoleUi writes the message to standard error.
        ConsoleUi().ShowMessage(text, title, icon);
    }
}

std::shared_ptr<IQVSectionCtl> Framework::NewSectionCtl() {
    ConsoleUi console;
    HostUi& ui = mParts.ui ? *mParts.ui : console;
    return ui.NewSectionCtl(shared_from_this());
}

SectionLocks Framework::Locks() const {
    // Each call returns a new SectionLocks value, bound to this framework's database and session
    // key.
    return SectionLocks(*mParts.database, mParts.session->Key());
}

ObjectCache& Framework::Objects() {
    if (mTerminated) {
        // After Terminate, reaching the cache raises instead of loading objects into a cache that
        // has been terminated.
        throw Error(Error::kObjectError, kSource + QStringLiteral("::Objects"),
                    QStringLiteral("the framework has been terminated"));
    }
    return *mObjects;
}

CommandRouter& Framework::Router() {
    if (mTerminated) {
        // The error source names DoCommand, the public path through which commands reach the
        // router.
        throw Error(Error::kObjectError, kSource + QStringLiteral("::DoCommand"),
                    QStringLiteral("the framework has been terminated"));
    }
    return *mRouter;
}

std::shared_ptr<Framework> Framework::CreateView(int32_t accessMode) {
    // The view copies the parts, database included, so the hooks that Create installed already
    // cover it. Load is not run again; the cached type data is shared instead.
    Parts parts = mParts;
    parts.accessMode = accessMode;
    std::shared_ptr<Framework> view(new Framework(std::move(parts)));
    view->mCollectionTypes = mCollectionTypes;
    view->mOwnerCollectionTypeKey = mOwnerCollectionTypeKey;
    view->mCreationValue = mCreationValue;
    return view;
}

std::shared_ptr<Framework> Framework::CreateOnConnection(
    std::shared_ptr<host::Database> database) const {
    Parts parts = mParts;
    parts.database = std::move(database);
    // Dropping the user interface sends this framework's messages to standard error. Create
    // installs the hooks on the new connection and loads its types afresh.
    parts.ui.reset();
    return Create(std::move(parts));
}

void Framework::Terminate() {
    // A second call returns here, so the cache is terminated only once; the destructor relies on
    // this after an explicit call.
    if (mTerminated) return;
    mTerminated = true;
    mObjects->Terminate();
}

}  // namespace qvsearch::host
