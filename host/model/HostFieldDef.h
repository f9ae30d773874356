#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch::host {

class Framework;
class HostQVObject;
class HostSectionType;

// A column of a section type (a row of eln_fields). A field with a class_name has a component
// field object (its Tag), created on first use through the component library and initialised
// with the framework and this definition; a field without one is a plain text column.
//
// Its own object's path is <field key="7"/>; the component field appends its "tag" below it.
class HostFieldDef : public IQVFieldDef, public std::enable_shared_from_this<HostFieldDef> {
public:
    struct Row {
        int32_t key = 0;
        int32_t position = 0;
        QString name;
        QString fieldType;
        QString className;  // "" for a plain field
    };

    HostFieldDef(std::weak_ptr<Framework> framework, std::weak_ptr<HostSectionType> sectionType,
                 Row row);
    ~HostFieldDef() override;

    // --- IQVFieldDef -------------------------------------------------------------------------
    QString TypeName() const override { return QStringLiteral("HostFieldDef"); }
    int32_t Key() const override { return mRow.key; }
    QString Name() const override { return mRow.name; }
    QString FieldTypeName() const override { return mRow.fieldType; }
    // Read from the database at every call, so a configuration just saved is the one given.
    QString ConfigXml() const override;
    // The component field object; nothing for a plain field. Raises Error when the class cannot
    // be created or its Initialize fails.
    std::shared_ptr<IQVField> Tag() override;
    std::shared_ptr<IQVObject> QVObject() override;
    std::shared_ptr<IQVSectionType> SectionType() override;
    // The host keeps no state of its own about a field's configuration save: the save runs as
    // one command (CommandRouter) that is all or nothing.
    void NotifySaving(std::shared_ptr<IQVObject> object) override;

    // --- The host's side ---------------------------------------------------------------------
    // The section type the field is a column of; nothing once that type is gone.
    std::shared_ptr<HostSectionType> HostType() const { return mSectionType.lock(); }
    int32_t Position() const { return mRow.position; }
    const QString& ClassName() const { return mRow.className; }
    bool HasComponent() const { return !mRow.className.isEmpty(); }
    QString Describe() const;
    // A collection type domain field's types by name, as the component field exports its
    // configuration; empty for a field that exports none.
    QStringList DomainTypeNames();
    // Appends <field key="..."/> under parent and returns it.
    pugi::xml_node AppendPath(pugi::xml_node parent) const;
    // Retires the component field (after a failed save left it out of step with the database);
    // the next Tag() makes a fresh one from the stored configuration. A retired field may still
    // be running a call, so it is kept until Terminate.
    void DiscardTag();
    // Terminates and drops the component field. Never throws.
    void Terminate() noexcept;

private:
    std::shared_ptr<Framework> LockFramework() const;

    // Constant after construction.
    const std::weak_ptr<Framework> mFramework;
    const std::weak_ptr<HostSectionType> mSectionType;
    const Row mRow;

    std::shared_ptr<HostQVObject> mQVObject;
    std::shared_ptr<IQVField> mTag;
    std::vector<std::shared_ptr<IQVField>> mRetired;
};

}  // namespace qvsearch::host
