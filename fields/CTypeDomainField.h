#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/CollectionTypeDomain.h"
#include "fields/QueryField.h"
#include "qvsearch/IQVObject.h"

namespace qvsearch {

class IQVCollectionType;

// The field object of the collection type domain: the list of collection types every search
// through this field is restricted to. The domain belongs to the form field, not to a section:
// it is stored as XML in the field's ELN_fields.config_xml, and the field is the host's
// configuration object for it. Its cells (CTypeDomainCell) read the domain from here, through
// CollectionTypeDomain.
//
// Configuration XML: "cTypeDomainField" with one "collectionType" child per entry, carrying
// "key" (stored form) or "name" (export form, portable between databases).
class CTypeDomainField : public QueryField,
                         public IQVConfigurationObject,
                         public CollectionTypeDomain {
public:
    CTypeDomainField();

    // IQVField
    std::shared_ptr<IQVObject> QVObject() override;
    // Keeps framework and field; reads the domain from data when it is an object, else (access
    // mode 2) from the field's stored configuration text. An empty text gives an empty domain;
    // a text that is not XML leaves the domain unset (empty, not saved).
    void Initialize(std::shared_ptr<IQVFramework> framework, std::shared_ptr<IQVFieldDef> field,
                    const DataArg& data) override;
    // Releases the host references and the domain.
    void Terminate() override;
    // Applies element as the own Save does.
    void Load(pugi::xml_node element) override;
    void LoadSectionCellData(std::shared_ptr<IQVHostSectionCell> cell,
                             pugi::xml_node element) override;
    std::shared_ptr<IQVSectionCell> QVSectionCell(std::shared_ptr<IQVHostSectionCell> cell,
                                                  const DataArg& data) override;
    // Shows the domain dialog; when the user confirms, takes the checked types as the domain
    // (clearing the saved flag only when they differ) and asks the field definition's section
    // type to save the field. Failures are reported to the user, never raised.
    void Properties() override;

    // IQVObject. Save applies element and, when it changed the domain, stores the element's own
    // XML text in ELN_fields.config_xml. XMLAppendData writes names for the purpose "export",
    // keys for any other.
    void Save(pugi::xml_node element, const QVariant& other) override;
    void XMLAppendData(pugi::xml_node parent, const QString& purpose) override;

    // IQVConfigurationObject
    void AppendSaveCommand(pugi::xml_document& commands) override;
    void SaveCompleted() override;

    // CollectionTypeDomain, for the domain cell and the dialog.
    std::vector<std::shared_ptr<IQVCollectionType>> Domain() override;

    // Package-internal, for the dialog.
    bool Saved() const { return mSaved; }
    using QueryField::FieldDefPtr;

private:
    // One domain entry as stored: by name (key 0) or by key (empty name).
    struct Entry {
        QString name;
        int32_t key = 0;
    };

    // The "initialize" kind: a new domain from a "cTypeDomainField" element (or an empty one
    // for any other data); ends saved.
    void ApplyInitialize(const DataArg& data);
    // The "xml" kind: replaces the domain and clears the saved flag when element differs.
    void ApplyXml(pugi::xml_node element);
    static std::vector<Entry> ReadEntries(pugi::xml_node element);
    void Resolve();
    // Makes types (in this order, empty references dropped) the domain when they differ from
    // the resolved one, by count or by the identity of a type; clears the saved flag then.
    void AssignDomain(std::vector<std::shared_ptr<IQVCollectionType>> types);

    bool mSaved = false;
    // Unset until the domain is read; the types hold one empty reference per entry until the
    // first resolution.
    std::optional<std::vector<Entry>> mEntries;
    std::optional<std::vector<std::shared_ptr<IQVCollectionType>>> mTypes;
};

}  // namespace qvsearch
