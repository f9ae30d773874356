#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>

#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"

namespace qvsearch {

class IQVCollectionType;
class IQVConfigurationObject;
class IQVField;
class IQVFramework;
class IQVObject;
class IQVSectionCellObject;
class IQVSectionType;
class IQVHostSectionCell;
class IQVSearchEngine;

// Host objects of a search form, as the component reads them. Collections are 1-based.

class QVSEARCH_EXPORT IQVFieldDef : public virtual IQVUnknown {
public:
    virtual int32_t Key() const = 0;
    virtual QString Name() const = 0;
    virtual QString FieldTypeName() const = 0;  // the name of the field's type
    virtual QString ConfigXml() const = 0;      // stored configuration text ("" when none)
    // The component's field object of this column (its Tag).
    virtual std::shared_ptr<IQVField> Tag() = 0;
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    virtual std::shared_ptr<IQVSectionType> SectionType() = 0;
    // Told before a field stores its configuration.
    virtual void NotifySaving(std::shared_ptr<IQVObject> object) = 0;
};

// A host object that saves configuration objects: collects their save command, runs it in an
// action described by progressText and reports completion.
class QVSEARCH_EXPORT IQVConfigurationSaver : public virtual IQVUnknown {
public:
    virtual void SaveConfigurationObject(std::shared_ptr<IQVConfigurationObject> object,
                                         const QString& progressText) = 0;
};

class QVSEARCH_EXPORT IQVSectionType : public virtual IQVConfigurationSaver {
public:
    virtual int32_t FieldCount() const = 0;
    virtual std::shared_ptr<IQVFieldDef> Field(int32_t position) = 0;  // 1-based
};

class QVSEARCH_EXPORT IQVSection : public virtual IQVUnknown {
public:
    virtual int32_t Key() const = 0;
    virtual int32_t CollectionKey() const = 0;
    virtual std::shared_ptr<IQVSectionType> SectionType() = 0;
    virtual std::shared_ptr<IQVHostSectionCell> Cell(const std::shared_ptr<IQVFieldDef>& field) = 0;
};

class QVSEARCH_EXPORT IQVForm : public virtual IQVUnknown {
public:
    virtual int32_t SectionCount() const = 0;
    virtual std::shared_ptr<IQVSection> Section(int32_t position) = 0;  // 1-based
};

// The host's section cell: one criterion of one section of a form.
class QVSEARCH_EXPORT IQVHostSectionCell : public virtual IQVUnknown {
public:
    virtual std::shared_ptr<IQVSection> Section() = 0;
    virtual std::shared_ptr<IQVFieldDef> Field() = 0;
    // Empty for current data; else the key of the action whose state the cell shows.
    virtual std::optional<int32_t> HistoryAction() const = 0;
    // The component's cell object (the implementation the field created).
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    virtual std::shared_ptr<IQVFramework> Framework() = 0;
    // A cell hands itself over before it stores its row.
    virtual void AcceptCellObject(std::shared_ptr<IQVSectionCellObject> cell,
                                  const QVariant& arg) = 0;
    // Whether the cell is in editing mode: the user may change it now (a cell showing a stored
    // version never is).
    virtual bool Editing() const = 0;
    // Whether the cell's data is saved (true when there is no component cell).
    virtual bool Saved() const = 0;
    // Whether the notebook names owners (it has an owner collection type), so that criteria on
    // the owner's name are offered.
    virtual bool OwnerNamesShown() const = 0;
};

// The host search a search engine serves.
class QVSEARCH_EXPORT IQVSearch : public virtual IQVUnknown {
public:
    virtual int32_t Key() const = 0;
    virtual QString Title() const = 0;
    virtual QString ConfigXml() const = 0;  // stored configuration text ("" when none)
    virtual std::shared_ptr<IQVConfigurationSaver> CollectionType() = 0;
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    virtual std::shared_ptr<IQVForm> Form() = 0;
    // Told before the engine stores its configuration.
    virtual void NotifySaving(std::shared_ptr<IQVObject> engine) = 0;
    // The search's engine, created and initialised on first use; raises Error when it cannot be.
    virtual std::shared_ptr<IQVSearchEngine> Engine() = 0;
};

class QVSEARCH_EXPORT IQVCollection : public virtual IQVUnknown {
public:
    virtual int32_t Key() const = 0;
    virtual QString Name() const = 0;
    virtual int32_t SectionCount() const = 0;
    virtual std::shared_ptr<IQVSection> Section(int32_t position) = 0;  // 1-based
};

// The host object that creates collections (saving search results).
class QVSEARCH_EXPORT IQVCollectionCreator : public virtual IQVUnknown {
public:
    virtual std::shared_ptr<IQVCollection> CreateCollection(std::shared_ptr<IQVUnknown> target,
                                                            std::shared_ptr<IQVCollectionType> type,
                                                            const QString& name, int32_t position,
                                                            bool select,
                                                            const QVariant& creationValue,
                                                            const QVariant& element) = 0;
};

}  // namespace qvsearch
