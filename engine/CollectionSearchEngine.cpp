/*
 * Implements the collection search engine: it keeps a target-type configuration, runs searches and
 * saves hit lists. Initialize binds the framework and the host search and loads the configuration;
 * every other member needs it first, because Framework and HostSearch raise the missing-object
 * error when unbound. Search and SaveResults build "search" and "saveSearchResults" commands and
 * send them through DoCommand. XMLDoCommand handles those same names by running SQL against the
 * database. Save and StoreConfiguration write a changed configuration into
 * ELN_searches.config_xml.
 */
#include "engine/CollectionSearchEngine.h"

#include <exception>
#include <sstream>

#include "controls/frmCollectionSearch.h"
#include "engine/ConnectionTransaction.h"
#include "engine/FormJoinType.h"
#include "engine/HitListWriter.h"
#include "engine/SearchContext.h"
#include "engine/SearchStatement.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "util/DBUtils.h"
#include "util/ErrorUtils.h"

namespace qvsearch {

namespace {

const QString kPropertiesTitle =
    QStringLiteral("Error Setting Collection Search Engine Properties");

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A new element of the answer: below the result's root element when it has one (the host's
// "result"), else as the root.
pugi::xml_node AppendAnswer(pugi::xml_document& result, const char* name) {
    pugi::xml_node root = result.document_element();
    return root ? root.append_child(name) : result.append_child(name);
}

// The error as it leaves an entry point: prefix before its source. Errors that are not the
// component's own become component errors first.
[[noreturn]] void RaiseWithPrefix(const QString& prefix) {
    // Call this only inside a catch block: the bare throw rethrows the exception being handled.
    // Exceptions that are neither Error nor std::exception pass through unchanged.
    try {
        throw;
    } catch (const Error& error) {
        throw error.WithSourcePrefix(prefix);
    } catch (const std::exception& error) {
        throw Error(Error::kObjectError, prefix, QString::fromLocal8Bit(error.what()));
    }
}

}  // namespace

CollectionSearchEngine::CollectionSearchEngine() : ComponentObject("CollectionSearchEngine") {}

// Releases the results, the cached type and the host references before the base destructor's leak
// hook runs.
CollectionSearchEngine::~CollectionSearchEngine() { Terminate(); }

void CollectionSearchEngine::Terminate() {
    mLastResults = XmlNodeList{};
    mConfiguration.DropCachedType();
    mSearch.reset();
    mFramework.reset();
}

void CollectionSearchEngine::InitializeBody(std::shared_ptr<IQVFramework> framework,
                                            std::shared_ptr<IQVSearch> search,
                                            const DataArg& data) {
    mFramework = std::move(framework);
    mSearch = std::move(search);
    // The configuration starts empty and marked saved, so a fresh engine has nothing to save until
    // it changes.
    mConfiguration.Clear();
    mConfiguration.SetSaved(true);
    // Only in direct access mode is the configuration read from the host search's stored XML. In
    // other modes it comes from data when data is an element, and otherwise stays empty.
    if (Framework().AccessMode() != kAccessModeDirect) {
        if (data.IsElement()) {
            mConfiguration.Read(data.Node(), TargetTypeConfiguration::ReadMode::kInitialize);
        }
        return;
    }
    const QString stored = HostSearch().ConfigXml();
    // An empty stored text means no saved configuration.
    if (stored.isEmpty()) return;
    pugi::xml_document document;
    const QByteArray text = stored.toUtf8();
    // A stored text that does not parse leaves the configuration empty.
    if (!document.load_buffer(text.constData(), static_cast<size_t>(text.size()))) return;
    mConfiguration.Read(document.document_element(),
                        TargetTypeConfiguration::ReadMode::kInitialize);
}

std::shared_ptr<IQVCollectionType> CollectionSearchEngine::TargetType() {
    // A missing collection-type list raises; a null result comes only from Resolve.
    const std::shared_ptr<IQVCollectionTypes> types = Framework().CollectionTypes();
    if (!types) throw Error::MissingObject(QStringLiteral("IQVFramework.CollectionTypes"));
    return mConfiguration.Resolve(*types);
}

// --- IQVSearchEngine -------------------------------------------------------------------------

std::shared_ptr<IQVUnknown> CollectionSearchEngine::Object() { return SharedAs<IQVUnknown>(); }

std::shared_ptr<IQVObject> CollectionSearchEngine::QVObject() { return SharedAs<IQVObject>(); }

void CollectionSearchEngine::Initialize(std::shared_ptr<IQVFramework> framework,
                                        std::shared_ptr<IQVSearch> search, const DataArg& data) {
    // Marks a collection search rather than a section search. This picks the collection results
    // type in SaveResults and skips the completion log in AppendQueryResults.
    mIsSectionSearch = false;
    InitializeBody(std::move(framework), std::move(search), data);
}

void CollectionSearchEngine::Delete() {}

// Loading reads the element through Save, which also stores the configuration when the read leaves
// it unsaved.
void CollectionSearchEngine::Load(pugi::xml_node element) { Save(element, QVariant()); }

void CollectionSearchEngine::SaveResults(std::shared_ptr<IQVUnknown> target,
                                         std::shared_ptr<IQVCollectionCreator> creator) {
    IQVFramework& framework = Framework();
    // The framework is fetched first, so a missing framework is reported before a missing creator.
    if (!creator) throw Error::MissingObject();
    // The results type is looked up by this fixed name. If the framework has no such type, an
    // object error is raised before any collection is created.
    const QString typeName = mIsSectionSearch ? QStringLiteral("Saved Section Search Results")
                                              : QStringLiteral("Saved Collection Search Results");
    const std::shared_ptr<IQVCollectionTypes> types = framework.CollectionTypes();
    if (!types) throw Error::MissingObject(QStringLiteral("IQVFramework.CollectionTypes"));
    const std::shared_ptr<IQVCollectionType> type = types->ItemByName(typeName);
    if (!type) {
        throw Error::Object(QStringLiteral("the collection type ") + Quoted(typeName) +
                            QStringLiteral(" does not exist"));
    }

    const std::shared_ptr<IQVCollection> collection =
        creator->CreateCollection(std::move(target), type, QStringLiteral("Search Results"), 0,
                                  true, framework.CollectionCreationValue(), QVariant());
    if (!collection)
        throw Error::MissingObject(QStringLiteral("IQVCollectionCreator.CreateCollection"));
    // Sections are indexed from 1; a collection without sections raises subscript out of range.
    const std::shared_ptr<IQVSection> section =
        collection->SectionCount() >= 1 ? collection->Section(1) : nullptr;
    if (!section) {
        throw Error(Error::kSubscriptOutOfRange, QString(),
                    QStringLiteral("Subscript out of range"));
    }

    const std::shared_ptr<IQVCommandBuilder> builder = framework.NewCommandBuilder();
    if (!builder) throw Error::MissingObject(QStringLiteral("IQVFramework.NewCommandBuilder"));
    pugi::xml_document request;
    pugi::xml_node command = builder->CreateCommand(request, QStringLiteral("saveSearchResults"));
    // The object path is the engine's tag under the host search, built by XMLAppendPath. The
    // section key becomes saved_section_key in the handler's insert.
    XMLAppendPath(command.append_child("object"), QVariant(0));
    command.append_child("section").append_attribute("key").set_value(section->Key());
    framework.DoCommand(request);
}

void CollectionSearchEngine::Search(std::shared_ptr<IQVResultsCtl> resultsControl) {
    IQVFramework& framework = Framework();
    const std::shared_ptr<IQVCommandBuilder> builder = framework.NewCommandBuilder();
    if (!builder) throw Error::MissingObject(QStringLiteral("IQVFramework.NewCommandBuilder"));
    pugi::xml_document request;
    pugi::xml_node command = builder->CreateCommand(request, QStringLiteral("search"));
    XMLAppendPath(command.append_child("object"), QVariant(0));

    const std::shared_ptr<IQVForm> form = HostSearch().Form();
    if (!form) throw Error::MissingObject(QStringLiteral("IQVSearch.Form"));
    // joinType is written only when the form yields one; XMLSearch then falls back to replace.
    if (const std::optional<JoinTypeEnum> joinType = FormJoinType(*form)) {
        command.append_attribute("joinType").set_value(static_cast<int32_t>(*joinType));
    }

    // The form is held only while DoCommand runs, so AppendQueryResults searches this form. It is
    // cleared on both the normal and the throwing path, so no later command sees a stale form.
    mFormOfSearch = form;
    std::shared_ptr<pugi::xml_document> reply;
    try {
        reply = framework.DoCommand(request);
    } catch (...) {
        mFormOfSearch.reset();
        throw;
    }
    mFormOfSearch.reset();
    XmlNodeList results;
    // The list keeps the reply document alive alongside its nodes, because pugi nodes point into
    // the document.
    results.document = reply;
    if (reply) {
        // Each child of result/search is one result. A null reply still replaces the previous
        // results, with an empty list.
        for (const pugi::xpath_node& node : reply->select_nodes("result/search/*")) {
            results.nodes.push_back(node.node());
        }
    }
    mLastResults = std::move(results);

    // Results are stored even without a control. A control whose Object lacks IQVShowResults
    // raises only after the results have been stored.
    if (!resultsControl) return;
    const auto control = QueryInterface<IQVShowResults>(resultsControl->Object());
    if (!control) {
        throw Error::Object(QStringLiteral("the results control does not support ShowResults"));
    }
    control->ShowResults(mLastResults);
}

void CollectionSearchEngine::Properties() {
    // The dialog is deleted on every way out, after the report of a failure.
    std::unique_ptr<frmCollectionSearch> dialog;
    try {
        dialog = frmCollectionSearch::Create();
        const QString title = HostSearch().Title();
        // TargetType is resolved before the dialog opens so the current type is preselected; a
        // failure here aborts before exec.
        dialog->Initialize(title, TargetType(), mFramework);
        dialog->exec();
        if (dialog->IsOK()) {
            // Only a confirmed dialog changes the key and saves. The save goes through the host
            // search's collection-type saver, with this search's description.
            SetTargetTypeKey(dialog->NewTargetCollectionTypeKey());
            const std::shared_ptr<IQVConfigurationSaver> saver = HostSearch().CollectionType();
            if (!saver) throw Error::MissingObject(QStringLiteral("IQVSearch.CollectionType"));
            saver->SaveConfigurationObject(
                SharedAs<IQVConfigurationObject>(),
                QStringLiteral("Saving changes to ") + Description(QVariant(0)));
        }
    } catch (...) {
        // The error is reported through the framework, not rethrown, so Properties does not raise
        // to its caller.
        ReportCaughtError(kPropertiesTitle, mFramework.get());
    }
}

// --- IQVObject -------------------------------------------------------------------------------

QString CollectionSearchEngine::Description(const QVariant& arg) {
    const std::shared_ptr<IQVObject> object = HostSearch().QVObject();
    if (!object) throw Error::MissingObject(QStringLiteral("IQVSearch.QVObject"));
    return object->Description(arg);
}

void CollectionSearchEngine::Save(pugi::xml_node element, const QVariant& /*other*/) {
    // Reads element in XML mode. If the configuration is already saved afterwards, nothing is
    // written. Otherwise the host is notified, the row is updated, and only then is the
    // configuration marked saved, so a failed update leaves it unsaved.
    mConfiguration.Read(element, TargetTypeConfiguration::ReadMode::kXml);
    if (mConfiguration.Saved()) return;
    HostSearch().NotifySaving(QVObject());
    StoreConfiguration();
    mConfiguration.SetSaved(true);
}

void CollectionSearchEngine::XMLAppendData(pugi::xml_node parent, const QString& mode) {
    // Collection types are fetched only for export. Every other mode passes null, so a missing
    // type list is not an error there.
    IQVCollectionTypes* types = nullptr;
    std::shared_ptr<IQVCollectionTypes> held;
    if (mode == QLatin1String("export")) {
        held = Framework().CollectionTypes();
        if (!held) throw Error::MissingObject(QStringLiteral("IQVFramework.CollectionTypes"));
        types = held.get();
    }
    mConfiguration.Append(parent, mode, types);
}

pugi::xml_node CollectionSearchEngine::XMLAppendPath(pugi::xml_node parent, const QVariant& arg) {
    const std::shared_ptr<IQVObject> object = HostSearch().QVObject();
    if (!object) throw Error::MissingObject(QStringLiteral("IQVSearch.QVObject"));
    // The engine's path is the host search's path with a trailing tag element.
    return object->XMLAppendPath(parent, arg).append_child("tag");
}

std::shared_ptr<IQVObject> CollectionSearchEngine::XMLResolve(const QString& type,
                                                              pugi::xml_node /*element*/) {
    // The engine has no child objects, so resolving or counting any type raises an error naming
    // this search.
    throw CannotResolveError(type, Description(QVariant(0)));
}

int32_t CollectionSearchEngine::XMLCount(pugi::xml_node /*element*/, const QString& type) {
    throw CannotResolveError(type, Description(QVariant(0)));
}

std::shared_ptr<IQVObject> CollectionSearchEngine::XMLCreate(const QString& type,
                                                             pugi::xml_node /*element*/) {
    throw NotRecognizedError(type);
}

void CollectionSearchEngine::XMLDelete(pugi::xml_node /*element*/) {
    throw NotSupportedError("XMLDelete", TypeName());
}

void CollectionSearchEngine::XMLDeleteCollection(const QString& /*type*/,
                                                 pugi::xml_node /*element*/) {
    throw NotSupportedError("XMLDeleteCollection", TypeName());
}

std::shared_ptr<IQVObject> CollectionSearchEngine::XMLDuplicate(pugi::xml_node /*element*/) {
    throw NotSupportedError("XMLDuplicate", TypeName());
}

void CollectionSearchEngine::XMLMove(pugi::xml_node /*element*/) {
    throw NotSupportedError("XMLMove", TypeName());
}

pugi::xml_node CollectionSearchEngine::XMLDoCommand(pugi::xml_node command,
                                                    pugi::xml_document& result) {
    const QString name = QString::fromUtf8(command.name());
    // Only the two commands the engine itself sends are dispatched; any other name raises an
    // object error naming it.
    if (name == QLatin1String("search")) return XMLSearch(command, result);
    if (name == QLatin1String("saveSearchResults")) return XMLSaveSearchResults(command, result);
    throw Error::Object(QStringLiteral("the command ") + Quoted(name) +
                        QStringLiteral(" is not recognized for this collection"));
}

// --- IQVConfigurationObject ------------------------------------------------------------------

void CollectionSearchEngine::AppendSaveCommand(pugi::xml_document& commands) {
    // Nothing is appended while the configuration is saved, so a save batch contains only engines
    // with changes.
    if (mConfiguration.Saved()) return;
    const std::shared_ptr<IQVCommandBuilder> builder = Framework().NewCommandBuilder();
    if (!builder) throw Error::MissingObject(QStringLiteral("IQVFramework.NewCommandBuilder"));
    builder->AppendSaveCommand(QVObject(), commands);
}

void CollectionSearchEngine::SaveCompleted() { mConfiguration.SetSaved(true); }

// --- Commands --------------------------------------------------------------------------------

pugi::xml_node CollectionSearchEngine::XMLSearch(pugi::xml_node command,
                                                 pugi::xml_document& result) {
    // The answer element is appended before the search runs, so it is present in result even when
    // the handler raises.
    pugi::xml_node answer = AppendAnswer(result, "search");
    try {
        const pugi::xml_attribute joinAttribute = command.attribute("joinType");
        // Any number is passed on: one that names no join type fails where the hits are
        // combined, inside the transaction.
        const JoinTypeEnum joinType =
            joinAttribute
                ? static_cast<JoinTypeEnum>(ToInt32(QString::fromUtf8(joinAttribute.value())))
                : kJoinTypeReplace;
        AppendQueryResults(joinType, answer);
    } catch (...) {
        // Rethrows with this handler's prefix added before the error's source.
        RaiseWithPrefix(QStringLiteral("CollectionSearchEngine::XMLSearch/"));
    }
    return answer;
}

pugi::xml_node CollectionSearchEngine::XMLSaveSearchResults(pugi::xml_node command,
                                                            pugi::xml_document& result) {
    pugi::xml_node answer = AppendAnswer(result, "saveSearchResults");

    // Before the handler: a malformed command reaches the caller unchanged.
    const pugi::xml_node section = command.child("section");
    if (!section) throw Error::MissingObject();
    const pugi::xml_attribute keyAttribute = section.attribute("key");
    if (!keyAttribute) throw Error::InvalidUseOfNull();
    const int32_t sectionKey = ToInt32(QString::fromUtf8(keyAttribute.value()));

    try {
        IQVFramework& framework = Framework();
        // Held here so the database reference stays valid through the transaction.
        const std::shared_ptr<IQVDatabase> held = Database();
        IQVDatabase& database = *held;
        const std::shared_ptr<IQVSession> session = framework.Session();
        if (!session) throw Error::MissingObject(QStringLiteral("IQVFramework.Session"));
        // Marker syntax is asked of the database; the same names bind the values below.
        const QString a = database.ParameterMarker(QStringLiteral(":secKey"));
        const QString b = database.ParameterMarker(QStringLiteral(":sesKey"));
        // Commit runs only after Execute returns; when Execute throws, the transaction object is
        // destroyed without Commit.
        ConnectionTransaction transaction(database.Connection());
        // Copies each hit of the current session into the saved lists under sectionKey. For
        // example, a session with 3 hits adds 3 rows, each with saved_section_key equal to
        // sectionKey.
        database.Execute(
            QStringLiteral("INSERT INTO ELN_saved_hit_lists(saved_section_key, collection_key, "
                           "section_key)") +
                QStringLiteral(" SELECT ") + a + QStringLiteral(", collection_key, section_key") +
                QStringLiteral(" FROM ELN_hit_lists WHERE session_key = ") + b,
            {{QStringLiteral(":secKey"), QVariant(sectionKey)},
             {QStringLiteral(":sesKey"), QVariant(session->Key())}});
        transaction.Commit();
    } catch (...) {
        RaiseWithPrefix(QStringLiteral("CollectionSearchEngine::XMLSaveSearchResults/"));
    }
    return answer;
}

void CollectionSearchEngine::AppendQueryResults(JoinTypeEnum joinType,
                                                pugi::xml_node /*searchElement*/) {
    // status is passed to the statement builder and the hit-list writer, and ends up in the error
    // prefix as AppendQueryResults(status)/. It is empty when the failure comes before them.
    QString status;
    try {
        IQVFramework& framework = Framework();
        const std::shared_ptr<IQVDatabase> held = Database();
        IQVDatabase& database = *held;
        const std::shared_ptr<IQVSession> session = framework.Session();
        if (!session) throw Error::MissingObject(QStringLiteral("IQVFramework.Session"));
        // The form of a running Search comes first; any other caller uses the host search's
        // current form.
        const std::shared_ptr<IQVForm> form = mFormOfSearch ? mFormOfSearch : HostSearch().Form();
        if (!form) throw Error::MissingObject(QStringLiteral("IQVSearch.Form"));

        const SearchContext context{database,
                                    database.DatabaseKind() == kDatabaseKindSetOperators,
                                    mIsSectionSearch,
                                    joinType,
                                    session->Key(),
                                    framework.UserKey(),
                                    framework.AccessViewName()};
        const std::shared_ptr<IQVCommand> command = database.NewCommand();
        if (!command) throw Error::MissingObject(QStringLiteral("IQVDatabase.NewCommand"));

        const QString statement = SearchStatement(context).Build(*form, *command, status);
        // An empty statement means the form yields no query. It raises subscript out of range with
        // a plain message instead of writing an empty hit list.
        if (statement.isEmpty()) {
            throw Error(Error::kSubscriptOutOfRange, QString(),
                        QStringLiteral("the specified query has no content"));
        }
        HitListWriter(context).Write(statement, *command, status);
        if (mIsSectionSearch) framework.Log(QStringLiteral("search complete"));
    } catch (...) {
        RaiseWithPrefix(QStringLiteral("AppendQueryResults(") + status + QStringLiteral(")/"));
    }
}

// --- Private ---------------------------------------------------------------------------------

IQVFramework& CollectionSearchEngine::Framework() const { return Held(mFramework); }

IQVSearch& CollectionSearchEngine::HostSearch() const { return Held(mSearch); }

std::shared_ptr<IQVDatabase> CollectionSearchEngine::Database() const {
    std::shared_ptr<IQVDatabase> database = Framework().Database();
    if (!database) throw Error::MissingObject(QStringLiteral("IQVFramework.Database"));
    return database;
}

void CollectionSearchEngine::StoreConfiguration() {
    const std::shared_ptr<IQVDatabase> held = Database();
    IQVDatabase& database = *held;
    pugi::xml_document document;
    // A root without children stores NULL, so an empty configuration clears the column instead of
    // writing an empty element.
    const pugi::xml_node root = mConfiguration.Append(document, QStringLiteral("storage"), nullptr);
    QString assignment;
    if (root.first_child()) {
        std::ostringstream text;
        root.print(text, "", pugi::format_raw);
        assignment = QStringLiteral(" config_xml = ") +
                     database.SqlLiteral(QString::fromStdString(text.str()), false);
    } else {
        assignment = QStringLiteral(" config_xml = NULL");
    }
    // The row is matched by the host search's key, inserted as a number.
    database.Execute(QStringLiteral("UPDATE ELN_searches") + QStringLiteral(" SET ") + assignment +
                     QStringLiteral(" WHERE primary_key = ") + QString::number(HostSearch().Key()));
}

}  // namespace qvsearch
