/*
 * Keeps a field's collection type domain in two parallel forms: entries as read from XML (by key
 * or by name) and the collection types they resolve to, which are looked up through the framework
 * on first use. Initialize, Load and Save feed XML in, the properties dialog feeds resolved types
 * in through AssignDomain, and Domain and XMLAppendData read the resolved list out. A saved flag
 * tracks whether the stored configuration text matches the domain: Save writes the field's row
 * directly, while AppendSaveCommand hands the object to a command builder only when the flag is
 * clear and SaveCompleted sets it again.
 */
#include "fields/CTypeDomainField.h"

#include <sstream>

#include "cells/CTypeDomainCell.h"
#include "fields/frmCTypeDomain.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "util/CriteriaValues.h"
#include "util/ErrorUtils.h"

namespace qvsearch {

namespace {

// Raw formatting with no indent gives the element on one line with no added whitespace, which is
// the text Save stores.
QString XmlText(pugi::xml_node element) {
    std::ostringstream stream;
    element.print(stream, "", pugi::format_raw);
    return QString::fromStdString(stream.str());
}

}  // namespace

CTypeDomainField::CTypeDomainField() : QueryField("CTypeDomainField", "cTypeDomainField") {}

std::shared_ptr<IQVObject> CTypeDomainField::QVObject() { return QueryField::QVObject(); }

void CTypeDomainField::Initialize(std::shared_ptr<IQVFramework> framework,
                                  std::shared_ptr<IQVFieldDef> field, const DataArg& data) {
    QueryField::Initialize(std::move(framework), std::move(field), data);
    // Data from the caller wins over the stored text; an object of any kind other than an element
    // still ends as an empty saved domain.
    if (!data.IsNothing()) {
        ApplyInitialize(data);
        return;
    }
    // Outside direct access the domain stays unset and unsaved; Domain later treats it as empty.
    if (Framework().AccessMode() != kAccessModeDirect) return;
    const QString text = FieldDef().ConfigXml();
    if (text.isEmpty()) {
        ApplyInitialize(DataArg());
        return;
    }
    pugi::xml_document document;
    const QByteArray utf8 = text.toUtf8();
    if (document.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()))) {
        ApplyInitialize(DataArg(document.document_element()));
    }
}

void CTypeDomainField::Terminate() {
    QueryField::Terminate();
    mEntries.reset();
    mTypes.reset();
}

// Load therefore shares Save's side effects: a differing element is written to the database during
// loading.
void CTypeDomainField::Load(pugi::xml_node element) { Save(element, QVariant()); }

void CTypeDomainField::LoadSectionCellData(std::shared_ptr<IQVHostSectionCell> /*cell*/,
                                           pugi::xml_node /*element*/) {}

std::shared_ptr<IQVSectionCell> CTypeDomainField::QVSectionCell(
    std::shared_ptr<IQVHostSectionCell> cell, const DataArg& data) {
    return CheckedCell(CTypeDomainCell::Create(data, FrameworkPtr(), std::move(cell)));
}

void CTypeDomainField::Properties() {
    // The dialog is deleted on every way out, after the report of a failure.
    std::unique_ptr<frmCTypeDomain> dialog;
    try {
        dialog = frmCTypeDomain::Create();
        dialog->Initialize(*this, FrameworkPtr());
        dialog->exec();
        if (!dialog->IsOK()) return;
        AssignDomain(dialog->NewCollectionTypes());
        const std::shared_ptr<IQVSectionType> sectionType = FieldDef().SectionType();
        if (!sectionType) throw Error::MissingObject(QStringLiteral("IQVFieldDef.SectionType"));
        // Asked even when the domain is unchanged; a saved field then writes nothing.
        sectionType->SaveConfigurationObject(
            SharedAs<IQVConfigurationObject>(),
            QStringLiteral("Saving changes to ") + Description(QVariant(0)));
    } catch (...) {
        ReportCaughtError(QStringLiteral("Error Setting Collection Search Engine Properties"),
                          FrameworkPtr().get());
    }
}

void CTypeDomainField::AssignDomain(std::vector<std::shared_ptr<IQVCollectionType>> types) {
    // A type the host no longer knows cannot be part of the domain.
    std::erase(types, nullptr);
    const std::vector<std::shared_ptr<IQVCollectionType>> current = Domain();
    // Comparison is by shared_ptr identity and order, so the same types in another order count as
    // a change.
    if (types == current) return;
    std::vector<Entry> entries;
    for (const std::shared_ptr<IQVCollectionType>& type : types)
        entries.push_back({{}, type->Key()});
    mEntries = std::move(entries);
    mTypes = std::move(types);
    mSaved = false;
}

std::vector<CTypeDomainField::Entry> CTypeDomainField::ReadEntries(pugi::xml_node element) {
    std::vector<Entry> entries;
    for (pugi::xml_node child : element.children("collectionType")) {
        // A child with a name is taken by name even if it also has a key; a child with neither is
        // ignored.
        if (const std::optional<QString> name = AttributeText(child, "name")) {
            entries.push_back({*name, 0});
        } else if (const std::optional<QString> key = AttributeText(child, "key")) {
            entries.push_back({QString(), ToInt32(*key)});
        }
    }
    return entries;
}

void CTypeDomainField::ApplyInitialize(const DataArg& data) {
    std::vector<Entry> entries;
    if (data.TypeName() == QLatin1String("IXMLDOMElement")) entries = ReadEntries(data.Node());
    mTypes.emplace(entries.size(), nullptr);
    mEntries = std::move(entries);
    mSaved = true;
}

void CTypeDomainField::ApplyXml(pugi::xml_node element) {
    if (!element) throw Error::MissingObject();
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : element.children("collectionType")) children.push_back(child);

    const auto typeCount = [&]() { return mTypes ? mTypes->size() : size_t{0}; };
    bool changed = children.size() != typeCount();
    if (!changed) {
        Resolve();
        // Entries that no longer name a collection type were dropped by the resolution; the
        // domain then differs from any element that still lists them.
        changed = children.size() != typeCount();
        // Children are matched to resolved types by position: with resolved keys 11 and 12,
        // children with key 11 then key 12 leave the domain unchanged, while key 12 then key 11
        // replace it.
        for (size_t i = 0; !changed && i < children.size(); ++i) {
            const IQVCollectionType& type = *(*mTypes)[i];
            if (const std::optional<QString> name = AttributeText(children[i], "name")) {
                changed = type.Name() != *name;
            } else if (const std::optional<QString> key = AttributeText(children[i], "key")) {
                changed = type.Key() != ToInt32(*key);
            }
        }
    }
    if (!changed) return;
    // A changed element is re-read as raw entries and left unresolved until the next Domain call.
    std::vector<Entry> entries = ReadEntries(element);
    mTypes.emplace(entries.size(), nullptr);
    mEntries = std::move(entries);
    mSaved = false;
}

void CTypeDomainField::Resolve() {
    if (!mTypes) mTypes.emplace();
    // An empty list or a non-null first element means resolution is done; the resolved list holds
    // no empty references, so the first slot tells the two states apart.
    if (mTypes->empty() || mTypes->front()) return;
    const std::shared_ptr<IQVCollectionTypes> types = Framework().CollectionTypes();
    if (!types) throw Error::MissingObject(QStringLiteral("IQVFramework.CollectionTypes"));
    std::vector<std::shared_ptr<IQVCollectionType>> resolved;
    for (const Entry& entry : mEntries.value_or(std::vector<Entry>())) {
        // Key wins over name, matching how ReadEntries fills an entry; an entry the host no longer
        // knows is dropped, so the domain can be shorter than mEntries.
        std::shared_ptr<IQVCollectionType> type = entry.key != 0
                                                      ? types->ItemByKey(QString::number(entry.key))
                                                      : types->ItemByName(entry.name);
        if (type) resolved.push_back(std::move(type));
    }
    mTypes = std::move(resolved);
}

std::vector<std::shared_ptr<IQVCollectionType>> CTypeDomainField::Domain() {
    Resolve();
    return *mTypes;
}

void CTypeDomainField::Save(pugi::xml_node element, const QVariant& /*other*/) {
    ApplyXml(element);
    if (mSaved) return;
    FieldDef().NotifySaving(QVObject());
    const std::shared_ptr<IQVDatabase> database = Database();
    // The element's own text is stored, not one rebuilt from the resolved types, so names or keys
    // are kept as the caller wrote them.
    database->Execute(QStringLiteral("UPDATE ELN_fields") + QStringLiteral(" SET config_xml = ") +
                      database->SqlLiteral(XmlText(element), false) +
                      QStringLiteral(" WHERE primary_key = ") + QString::number(FieldKey()));
    mSaved = true;
}

void CTypeDomainField::XMLAppendData(pugi::xml_node parent, const QString& purpose) {
    const std::vector<std::shared_ptr<IQVCollectionType>> domain = Domain();
    pugi::xml_node element = AppendElement(parent, "cTypeDomainField");
    // Example: a type with key 7 named Experiment is written with name Experiment for export and
    // with key 7 for any other purpose.
    const bool byName = purpose == QLatin1String("export");
    for (const std::shared_ptr<IQVCollectionType>& type : domain) {
        pugi::xml_node child = element.append_child("collectionType");
        if (byName) {
            SetAttribute(child, "name", type->Name());
        } else {
            SetAttribute(child, "key", QString::number(type->Key()));
        }
    }
}

void CTypeDomainField::AppendSaveCommand(pugi::xml_document& commands) {
    if (mSaved) return;
    const std::shared_ptr<IQVCommandBuilder> builder = Framework().NewCommandBuilder();
    // Raised rather than skipped, so an unsaved domain is never silently left out of the commands.
    if (!builder) throw Error::MissingObject(QStringLiteral("IQVFramework.NewCommandBuilder"));
    builder->AppendSaveCommand(QVObject(), commands);
}

void CTypeDomainField::SaveCompleted() { mSaved = true; }

}  // namespace qvsearch
