/*
 * Answers the API's requests on stored searches and on collection type domain fields. Serves and
 * Allows check a path's parts and method, and Answer routes them to List, Form, History or Domain.
 * Another user's command line search stays hidden: List skips it, and SearchOf answers 404 for it
 * just as for a key with no row. Domain finds a field of the domain class and, on PUT, first
 * rewrites its configuration from the body's type names, then replies with the field as it reads
 * afterwards.
 */
#include "host/server/SearchRequests.h"

#include <QJsonArray>
#include <QJsonObject>
#include <pugixml.hpp>

#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionType.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormBuilder.h"
#include "host/model/SearchHistory.h"
#include "host/server/ApiError.h"
#include "host/server/ApiJson.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVObject.h"

namespace qvsearch::host {

namespace {

// The class a field must have to count as a domain field in Domain; built once, at static
// initialisation.
const QString kDomainClass = FullClassName(QStringLiteral("CTypeDomainField"));

// Only the section search engine's full class name gives "section"; any other engine, known or
// not, is reported as "collection".
QString Level(const QString& engineClass) {
    return engineClass == FullClassName(QStringLiteral("SectionSearchEngine"))
               ? QStringLiteral("section")
               : QStringLiteral("collection");
}

}  // namespace

// Expects a non-empty parts, since first() is read unchecked. Under "searches", one, two or three
// parts with "history" are served; any other first part counts only as three parts ending in
// "domain", e.g. "fields/12/domain".
bool SearchRequests::Serves(const QStringList& parts) {
    if (parts.first() == QLatin1String("searches")) {
        return parts.size() == 1 || parts.size() == 2 ||
               (parts.size() == 3 && parts.at(2) == QLatin1String("history"));
    }
    return parts.size() == 3 && parts.at(2) == QLatin1String("domain");
}

// Only a field's domain takes PUT, to set it; every other request here is read-only GET.
bool SearchRequests::Allows(const QStringList& parts, const QByteArray& method) {
    if (parts.first() == QLatin1String("fields")) return method == "GET" || method == "PUT";
    return method == "GET";
}

// One part lists, two give a search's form, three its history; SearchOf runs first, so an unknown
// or hidden key is a 404 before either.
ApiReply SearchRequests::Answer(const QStringList& parts) {
    if (parts.first() == QLatin1String("fields")) return Domain(parts.at(1));
    if (parts.size() == 1) return List();
    const std::shared_ptr<HostSearch> search = SearchOf(parts.at(1));
    return parts.size() == 2 ? Form(*search) : History(*search);
}

// The row is read through HostSearch::ReadRow before the notebook opens the search, so a missing
// key and another user's command line search get the same 404 and neither is loaded.
std::shared_ptr<HostSearch> SearchRequests::SearchOf(const QString& keyText) {
    const int32_t key = ApiJson::Key(keyText, QStringLiteral("search"));
    const std::optional<HostSearch::Row> row = HostSearch::ReadRow(mNotebook.GetFramework(), key);
    if (!row || SearchFormBuilder::IsOthersCommandLineSearch(row->title, mNotebook.User().login)) {
        throw ApiError::NotFound(QStringLiteral("there is no search %1").arg(key));
    }
    return mNotebook.SearchByKey(key);
}

ApiReply SearchRequests::List() {
    QJsonArray searches;
    const QString login = mNotebook.User().login;
    for (const Notebook::SearchSummary& summary : mNotebook.Searches()) {
        if (SearchFormBuilder::IsOthersCommandLineSearch(summary.title, login)) continue;
        QString engine = summary.engineClass;
        // Strips the library prefix, e.g. "QVSearchEngine9.CollectionSearchEngine" gives
        // "CollectionSearchEngine"; level below still uses the full name.
        engine.remove(FullClassName(QString()));
        searches.append(QJsonObject{{QStringLiteral("key"), summary.key},
                                    {QStringLiteral("title"), summary.title},
                                    {QStringLiteral("engine"), engine},
                                    {QStringLiteral("level"), Level(summary.engineClass)}});
    }
    return ApiJson::Reply(searches);
}

ApiReply SearchRequests::Form(HostSearch& search) {
    QJsonArray sections;
    // The form as it is now, one entry per section in the order Sections gives.
    const std::shared_ptr<HostForm> form = search.HostFormNow();
    for (const std::shared_ptr<HostSection>& section : form->Sections()) {
        sections.append(QJsonObject{{QStringLiteral("key"), section->Key()},
                                    {QStringLiteral("name"), section->Name()},
                                    {QStringLiteral("type"), section->HostType()->Name()}});
    }
    return ApiJson::Reply(QJsonObject{{QStringLiteral("key"), search.Key()},
                                      {QStringLiteral("title"), search.Title()},
                                      {QStringLiteral("level"), Level(search.EngineClass())},
                                      {QStringLiteral("sections"), sections}});
}

ApiReply SearchRequests::History(HostSearch& search) {
    QJsonArray versions;
    for (const SearchHistory::Version& version :
         SearchHistory(mNotebook.HostDatabase(), search).Versions()) {
        versions.append(QJsonObject{
            {QStringLiteral("version"), version.key},
            {QStringLiteral("savedAt"), ApiJson::UtcValue(version.date)},
            {QStringLiteral("savedBy"), version.login},
            {QStringLiteral("description"), version.description},
            {QStringLiteral("criteriaRows"), static_cast<qint64>(version.criteriaRows)}});
    }
    return ApiJson::Reply(versions);
}

ApiReply SearchRequests::Domain(const QString& fieldKey) {
    const int32_t key = ApiJson::Key(fieldKey, QStringLiteral("field"));
    std::shared_ptr<HostFieldDef> field;
    // Scans every field of the domain class and keeps the last with this key, so the key of a
    // field of any other class is a 404 like an unknown key.
    for (const std::shared_ptr<HostFieldDef>& f : mNotebook.FieldsOfClass(kDomainClass)) {
        if (f->Key() == key) field = f;
    }
    if (!field) {
        throw ApiError::NotFound(
            QStringLiteral("field %1 is not a collection type domain field").arg(key));
    }
    // Every name is checked before SetFieldConfiguration runs, so a non-string (400) or unknown
    // name (422) leaves the field as it was.
    if (mRequest.method == "PUT") {
        const QJsonObject body = ApiJson::Object(mRequest.body);
        ApiJson::OnlyMembers(body, {QStringLiteral("types")}, QStringLiteral("a domain"));
        const QJsonValue types = body.value(QStringLiteral("types"));
        if (!types.isArray() || types.toArray().isEmpty()) {
            throw ApiError::BadRequest(
                QStringLiteral("\"types\" is a list of collection type names (at least one)"));
        }
        // The configuration in the field's own XML form, by key as it stores it.
        pugi::xml_document document;
        pugi::xml_node domain = document.append_child("cTypeDomainField");
        const std::shared_ptr<IQVCollectionTypes> known =
            mNotebook.GetFramework().CollectionTypes();
        for (const QJsonValue& name : types.toArray()) {
            if (!name.isString()) {
                throw ApiError::BadRequest(QStringLiteral("\"types\" holds names (strings)"));
            }
            const std::shared_ptr<IQVCollectionType> type = known->ItemByName(name.toString());
            if (!type) {
                // 422 for a well-formed name the framework's collection types do not hold; the
                // name is cut to 100 characters in the message.
                throw ApiError(422, ApiError::kMalformedRequest,
                               QStringLiteral("there is no collection type \"%1\"")
                                   .arg(name.toString().left(100)));
            }
            // Each type is stored by its key, as a collectionType element under cTypeDomainField;
            // a name given twice is appended twice.
            domain.append_child("collectionType").append_attribute("key") = type->Key();
        }
        mNotebook.Editor().SetFieldConfiguration(*field, domain);
    }
    // Read after any PUT, so the types are whatever DomainTypeNames gives once the new
    // configuration is set.
    return ApiJson::Reply(QJsonObject{
        {QStringLiteral("field"), field->Key()},
        {QStringLiteral("name"), field->Name()},
        {QStringLiteral("sectionType"), field->HostType()->Name()},
        {QStringLiteral("types"), QJsonArray::fromStringList(field->DomainTypeNames())}});
}

}  // namespace qvsearch::host
