/*
 * Holds one row of eln_fields and, for a field with a class name, a component field object made on
 * first use through the component library. Tag creates, initialises and caches that component.
 * DiscardTag moves it to a retired list, and Terminate, also run by the destructor, terminates the
 * current component and every retired one. QVObject gives the host's own object for the field,
 * whose path is <field key="..."/>. The configuration XML is read from the database at each call.
 */
#include "host/model/HostFieldDef.h"

#include "host/db/Database.h"
#include "host/model/ComponentLibrary.h"
#include "host/model/Framework.h"
#include "host/model/HostQVObject.h"
#include "host/model/HostSectionType.h"
#include "host/model/StoredConfiguration.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVObject.h"

namespace qvsearch::host {

namespace {
// The new element is returned so that the caller, or a component, can append below it.
pugi::xml_node AppendFieldPath(pugi::xml_node parent, int32_t key) {
    pugi::xml_node field = parent.append_child("field");
    field.append_attribute("key").set_value(key);
    return field;
}

void TerminateField(const std::shared_ptr<IQVField>& field) noexcept {
    if (!field) return;
    try {
        field->Terminate();
    } catch (...) {
        // Terminate must not throw; a component that does is dropped all the same.
    }
}
}  // namespace

HostFieldDef::HostFieldDef(std::weak_ptr<Framework> framework,
                           std::weak_ptr<HostSectionType> sectionType, Row row)
    : mFramework(std::move(framework)),
      mSectionType(std::move(sectionType)),
      mRow(std::move(row)) {}

HostFieldDef::~HostFieldDef() { Terminate(); }

std::shared_ptr<Framework> HostFieldDef::LockFramework() const {
    std::shared_ptr<Framework> framework = mFramework.lock();
    // A framework that is gone and one that has been terminated are treated alike: no component is
    // created or initialised against it.
    if (!framework || framework->IsTerminated()) {
        throw Error(Error::kObjectError, QStringLiteral("HostFieldDef"),
                    QStringLiteral("the framework of %1 has been terminated").arg(Describe()));
    }
    return framework;
}

QString HostFieldDef::ConfigXml() const {
    Database& database = LockFramework()->HostDatabase();
    const QVariant text = database.ParameterQueryValue(
        QStringLiteral("SELECT config_xml FROM eln_fields WHERE primary_key = ") +
            database.ParameterMarker(QStringLiteral(":fKey")),
        {{QStringLiteral(":fKey"), mRow.key}});
    // A NULL config_xml gives an empty string rather than the text of a null variant.
    return text.isNull() ? QString() : text.toString();
}

std::shared_ptr<IQVField> HostFieldDef::Tag() {
    // A cached tag is returned as it is. A plain field returns the empty mTag without locking the
    // framework.
    if (mTag || !HasComponent()) return mTag;
    const std::shared_ptr<Framework> framework = LockFramework();
    std::shared_ptr<IQVField> field =
        framework->Library().Create<IQVField>(mRow.className, "IQVField");
    try {
        const StoredConfiguration configuration(framework->AccessMode(), ConfigXml());
        // shared_from_this requires that this definition already be owned by a shared_ptr when Tag
        // is first called; otherwise std::bad_weak_ptr is thrown.
        field->Initialize(framework, shared_from_this(), configuration.Data());
    } catch (...) {
        // The half-made field is terminated before the error is passed on. mTag stays empty, so
        // the next Tag() tries again.
        field->Terminate();
        throw;
    }
    mTag = std::move(field);
    return mTag;
}

std::shared_ptr<IQVObject> HostFieldDef::QVObject() {
    if (!mQVObject) {
        const int32_t key = mRow.key;
        // The description and the key are captured as values, so the callbacks work without this
        // definition; weak_from_this gives an empty owner when no shared_ptr owns it.
        mQVObject = std::make_shared<HostQVObject>(
            weak_from_this(), TypeName(), [description = Describe()] { return description; },
            [key](pugi::xml_node parent) { return AppendFieldPath(parent, key); });
    }
    return mQVObject;
}

std::shared_ptr<IQVSectionType> HostFieldDef::SectionType() { return mSectionType.lock(); }

void HostFieldDef::NotifySaving(std::shared_ptr<IQVObject> /*object*/) {}

QString HostFieldDef::Describe() const {
    return QStringLiteral("field \"") + mRow.name + QLatin1Char('"');
}

pugi::xml_node HostFieldDef::AppendPath(pugi::xml_node parent) const {
    return AppendFieldPath(parent, mRow.key);
}

void HostFieldDef::DiscardTag() {
    // The retired field is kept, not terminated here, so a call still running in it finishes
    // against a live object.
    if (mTag) mRetired.push_back(std::move(mTag));
    mTag.reset();
}

void HostFieldDef::Terminate() noexcept {
    // Both the current field and the retired ones are terminated and then dropped, so a second
    // call finds nothing left to terminate.
    TerminateField(mTag);
    mTag.reset();
    for (const std::shared_ptr<IQVField>& field : mRetired) TerminateField(field);
    mRetired.clear();
}

QStringList HostFieldDef::DomainTypeNames() {
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("field");
    // The component exports its configuration under a scratch "field" element whose first child is
    // the exported root. For example, <x><collectionType name="A"/><collectionType name="B"/></x>
    // yields A and B.
    Tag()->QVObject()->XMLAppendData(parent, QStringLiteral("export"));
    QStringList names;
    for (const pugi::xml_node type : parent.first_child().children("collectionType")) {
        // A collectionType element without a name adds an empty string, because pugixml gives ""
        // for a missing attribute.
        names << QString::fromUtf8(type.attribute("name").value());
    }
    return names;
}

}  // namespace qvsearch::host
