/*
 * Represents one stored search: a row of eln_searches, a search engine component made from its
 * engine_class, and a form built from its collection's live sections. ReadRow loads the row.
 * Engine lazily creates and initialises the engine with the stored configuration. HostFormNow
 * reads the section keys and takes the sections from the framework's object cache, keeping the
 * form when the cache holds forms. DiscardEngine retires an engine, and Terminate, also run by the
 * destructor, drops the form and terminates every engine.
 */
#include "host/model/HostSearch.h"

#include "host/db/Database.h"
#include "host/model/ComponentLibrary.h"
#include "host/model/ConfigurationSaver.h"
#include "host/model/Framework.h"
#include "host/model/HostForm.h"
#include "host/model/HostQVObject.h"
#include "host/model/HostSection.h"
#include "host/model/ObjectCache.h"
#include "host/model/StoredConfiguration.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {

namespace {
// The new element is returned so that the engine can append its own path below it.
pugi::xml_node AppendSearchPath(pugi::xml_node parent, int32_t key) {
    pugi::xml_node search = parent.append_child("search");
    search.append_attribute("key").set_value(key);
    return search;
}

void TerminateEngine(const std::shared_ptr<IQVSearchEngine>& engine) noexcept {
    if (!engine) return;
    try {
        engine->Terminate();
    } catch (...) {
        // Terminate must not throw; a component that does is dropped all the same.
    }
}
}  // namespace

std::optional<HostSearch::Row> HostSearch::ReadRow(Framework& framework, int32_t key) {
    Database& database = framework.HostDatabase();
    // The key is bound as a parameter through the database's marker instead of being spliced into
    // the SQL text.
    const std::shared_ptr<IQVRecordset> rows = database.OpenParameterRecordset(
        QStringLiteral("SELECT collection_key, title, engine_class FROM eln_searches"
                       " WHERE primary_key = ") +
            database.ParameterMarker(QStringLiteral(":sKey")),
        {{QStringLiteral(":sKey"), key}});
    // A key with no row gives nullopt, and the caller decides whether that is an error.
    if (rows->AtEnd()) return std::nullopt;
    Row row;
    row.key = key;
    row.collectionKey = rows->Field(QStringLiteral("collection_key")).toInt();
    row.title = rows->Field(QStringLiteral("title")).toString();
    row.engineClass = rows->Field(QStringLiteral("engine_class")).toString();
    rows->Close();
    return row;
}

// Both mFramework and the ConfigurationSaver get the framework weak pointer. The saver is made
// once, here, and handed out by CollectionType.
HostSearch::HostSearch(std::weak_ptr<Framework> framework, Row row)
    : mFramework(framework),
      mRow(std::move(row)),
      mSaver(std::make_shared<ConfigurationSaver>(std::move(framework))) {}

HostSearch::~HostSearch() { Terminate(); }

std::shared_ptr<Framework> HostSearch::LockFramework() const {
    std::shared_ptr<Framework> framework = mFramework.lock();
    // A framework that is gone and one that has been terminated are both refused, with a message
    // naming this search.
    if (!framework || framework->IsTerminated()) {
        throw Error(Error::kObjectError, QStringLiteral("HostSearch"),
                    QStringLiteral("the framework of the %1 has been terminated").arg(Describe()));
    }
    return framework;
}

QString HostSearch::ConfigXml() const {
    Database& database = LockFramework()->HostDatabase();
    const QVariant text = database.ParameterQueryValue(
        QStringLiteral("SELECT config_xml FROM eln_searches WHERE primary_key = ") +
            database.ParameterMarker(QStringLiteral(":sKey")),
        {{QStringLiteral(":sKey"), mRow.key}});
    // A NULL config_xml gives an empty string.
    return text.isNull() ? QString() : text.toString();
}

// This returns the ConfigurationSaver made in the constructor, the same object at every call.
std::shared_ptr<IQVConfigurationSaver> HostSearch::CollectionType() { return mSaver; }

std::shared_ptr<IQVObject> HostSearch::QVObject() {
    if (!mQVObject) {
        const int32_t key = mRow.key;
        // The title is captured as text and the key by value, so the callbacks keep working after
        // this search is gone.
        mQVObject = std::make_shared<HostQVObject>(
            weak_from_this(), TypeName(), [description = Describe()] { return description; },
            [key](pugi::xml_node parent) { return AppendSearchPath(parent, key); });
    }
    return mQVObject;
}

std::shared_ptr<IQVForm> HostSearch::Form() { return HostFormNow(); }

std::shared_ptr<HostForm> HostSearch::HostFormNow() {
    // A held form is returned as it is, so it keeps the sections from its first build even when
    // sections change later.
    if (mHeldForm) return mHeldForm;
    const std::shared_ptr<Framework> framework = LockFramework();
    Database& database = framework->HostDatabase();
    std::vector<int32_t> keys;
    const std::shared_ptr<IQVRecordset> rows = database.OpenParameterRecordset(
        QStringLiteral("SELECT primary_key FROM eln_sections WHERE collection_key = ") +
            database.ParameterMarker(QStringLiteral(":cKey")) +
            QStringLiteral(" AND version_deleted IS NULL ORDER BY position, primary_key"),
        {{QStringLiteral(":cKey"), mRow.collectionKey}});
    for (; !rows->AtEnd(); rows->MoveNext()) {
        keys.push_back(rows->Field(QStringLiteral("primary_key")).toInt());
    }
    // All the keys are collected and the recordset is closed before any section is asked of the
    // object cache.
    rows->Close();
    std::vector<std::shared_ptr<HostSection>> sections;
    sections.reserve(keys.size());
    for (const int32_t key : keys) sections.push_back(framework->Objects().Section(key));
    auto form = std::make_shared<HostForm>(std::move(sections));
    // The form is kept only when the cache holds forms; otherwise each call builds a new form from
    // the database.
    if (framework->Objects().HoldsForms()) mHeldForm = form;
    return form;
}

void HostSearch::NotifySaving(std::shared_ptr<IQVObject> /*engine*/) {}

QString HostSearch::Describe() const {
    return QStringLiteral("search \"") + mRow.title + QLatin1Char('"');
}

std::shared_ptr<IQVSearchEngine> HostSearch::Engine() {
    if (mEngine) return mEngine;
    const std::shared_ptr<Framework> framework = LockFramework();
    std::shared_ptr<IQVSearchEngine> engine =
        framework->Library().Create<IQVSearchEngine>(mRow.engineClass, "IQVSearchEngine");
    try {
        const StoredConfiguration configuration(framework->AccessMode(), ConfigXml());
        // shared_from_this requires that the search be owned by a shared_ptr by then; otherwise
        // std::bad_weak_ptr is thrown.
        engine->Initialize(framework, shared_from_this(), configuration.Data());
    } catch (...) {
        // The failed engine is terminated, and mEngine stays empty, so the next Engine() call
        // tries again from the stored configuration.
        TerminateEngine(engine);
        throw;
    }
    mEngine = std::move(engine);
    return mEngine;
}

void HostSearch::DiscardEngine() {
    // The retired engine is kept until Terminate, so a call still running in it finishes against a
    // live object.
    if (mEngine) mRetired.push_back(std::move(mEngine));
    mEngine.reset();
}

pugi::xml_node HostSearch::AppendPath(pugi::xml_node parent) const {
    return AppendSearchPath(parent, mRow.key);
}

void HostSearch::Terminate() noexcept {
    // The held form is dropped before the engines are terminated. Every list is cleared, so
    // calling it again finds nothing left to do.
    mHeldForm.reset();
    TerminateEngine(mEngine);
    mEngine.reset();
    for (const std::shared_ptr<IQVSearchEngine>& engine : mRetired) TerminateEngine(engine);
    mRetired.clear();
}

bool HostSearch::HasResultType() {
    // Engine() creates the engine when needed and raises its errors; an engine that gives no
    // object counts as having no result type.
    const std::shared_ptr<IQVObject> engine = Engine()->QVObject();
    if (!engine) return false;
    pugi::xml_document configuration;
    pugi::xml_node root = configuration.append_child("configuration");
    engine->XMLAppendData(root, QStringLiteral("export"));
    // The search has a result type when any element below the export root, at any depth, is a
    // targetCollectionType with a name attribute. For example,
    // <configuration><q><targetCollectionType name="Plates"/></q></configuration> gives true.
    return static_cast<bool>(root.select_node(".//targetCollectionType[@name]"));
}

}  // namespace qvsearch::host
