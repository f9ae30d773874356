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

/// @file
/// The host's objects of a search form, as the component reads them: search, form, sections,
/// section types, field definitions, section cells, collections. Positions are 1-based.

// Host objects of a search form, as the component reads them. Collections are 1-based.

/// The host's definition of one column of a section type (a row of ELN_fields).
class QVSEARCH_EXPORT IQVFieldDef : public virtual IQVUnknown {
public:
    /// ELN_fields.primary_key: the field_key of the column's criteria rows.
    virtual int32_t Key() const = 0;
    /// The column's name as the form shows it; error texts quote it.
    virtual QString Name() const = 0;
    /// The name of the field's type, for messages ("Collection Query").
    virtual QString FieldTypeName() const = 0;  // the name of the field's type
    /// The field's stored configuration text (ELN_fields.config_xml).
    virtual QString ConfigXml() const = 0;  // stored configuration text ("" when none)
    /// The component's field object of this column (its Tag).
    /// Created by the host (by the column's class name) and initialised on first use; null
    /// for a column of the host's own.
    virtual std::shared_ptr<IQVField> Tag() = 0;
    /// The definition's own IQVObject; its XMLAppendPath writes `<field key="7"/>`.
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    /// The section type the column belongs to.
    virtual std::shared_ptr<IQVSectionType> SectionType() = 0;
    /// Told before a field stores its configuration.
    virtual void NotifySaving(std::shared_ptr<IQVObject> object) = 0;
};

/// A host object that saves configuration objects: collects their save command, runs it in an
/// action described by progressText and reports completion.
class QVSEARCH_EXPORT IQVConfigurationSaver : public virtual IQVUnknown {
public:
    /// Has object append its save command (IQVConfigurationObject::AppendSaveCommand), runs it
    /// (which calls the object's Save) and then calls object->SaveCompleted(); raises Error and
    /// stores nothing when a step fails.
    virtual void SaveConfigurationObject(std::shared_ptr<IQVConfigurationObject> object,
                                         const QString& progressText) = 0;
};

/// The type of a section: its columns, in order.
class QVSEARCH_EXPORT IQVSectionType : public virtual IQVConfigurationSaver {
public:
    /// The number of columns.
    virtual int32_t FieldCount() const = 0;
    /// The column at position, 1 to FieldCount().
    virtual std::shared_ptr<IQVFieldDef> Field(int32_t position) = 0;  // 1-based
};

/// One section of a search form (a row of ELN_sections).
class QVSEARCH_EXPORT IQVSection : public virtual IQVUnknown {
public:
    /// ELN_sections.primary_key: the section_key of its criteria rows.
    virtual int32_t Key() const = 0;
    /// The collection (section_set_key) the section belongs to.
    virtual int32_t CollectionKey() const = 0;
    /// The section's type, whose columns are the section's cells.
    virtual std::shared_ptr<IQVSectionType> SectionType() = 0;
    /// The section's cell of the column field; the same object every time for one section.
    virtual std::shared_ptr<IQVHostSectionCell> Cell(const std::shared_ptr<IQVFieldDef>& field) = 0;
};

/// A search form: the sections the engine joins with UNION, in order.
class QVSEARCH_EXPORT IQVForm : public virtual IQVUnknown {
public:
    /// The number of live sections.
    virtual int32_t SectionCount() const = 0;
    /// The section at position, 1 to SectionCount().
    virtual std::shared_ptr<IQVSection> Section(int32_t position) = 0;  // 1-based
};

/// The host's section cell: one criterion of one section of a form.
class QVSEARCH_EXPORT IQVHostSectionCell : public virtual IQVUnknown {
public:
    /// The section the cell belongs to.
    virtual std::shared_ptr<IQVSection> Section() = 0;
    /// The column the cell belongs to.
    virtual std::shared_ptr<IQVFieldDef> Field() = 0;
    /// Empty for current data; else the key of the action whose state the cell shows.
    virtual std::optional<int32_t> HistoryAction() const = 0;
    /// The component's cell object (the implementation the field created).
    /// The host creates it on first use with Field()->Tag()->QVSectionCell(this, nothing) and
    /// keeps it until it terminates the cell; the engine asks it for its clause through this.
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    /// The host cell's own IQVObject; its XMLAppendPath writes
    /// `<section key="12"><field key="7"/></section>` (with historyAction="30" on a past
    /// version) and returns the field element.
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    /// The framework of the cell's form.
    virtual std::shared_ptr<IQVFramework> Framework() = 0;
    /// A cell hands itself over before it stores its row.
    /// The host takes the section's write lock here (or raises Error to refuse the save) and
    /// raises Error for a cell that shows a past version.
    virtual void AcceptCellObject(std::shared_ptr<IQVSectionCellObject> cell,
                                  const QVariant& arg) = 0;
    /// Whether the cell is in editing mode: the user may change it now (a cell showing a stored
    /// version never is).
    virtual bool Editing() const = 0;
    /// Whether the cell's data is saved (true when there is no component cell).
    virtual bool Saved() const = 0;
    /// Whether the notebook names owners (it has an owner collection type), so that criteria on
    /// the owner's name are offered.
    virtual bool OwnerNamesShown() const = 0;
};

/// The host search a search engine serves (a row of ELN_searches and its form collection).
class QVSEARCH_EXPORT IQVSearch : public virtual IQVUnknown {
public:
    /// ELN_searches.primary_key; the engine stores its configuration in that row.
    virtual int32_t Key() const = 0;
    /// The search's title, shown in the configuration dialog.
    virtual QString Title() const = 0;
    /// The engine's stored configuration text (ELN_searches.config_xml), read afresh.
    virtual QString ConfigXml() const = 0;  // stored configuration text ("" when none)
    /// The object that saves the engine's configuration (the search's collection type).
    virtual std::shared_ptr<IQVConfigurationSaver> CollectionType() = 0;
    /// The search's own IQVObject; its XMLAppendPath writes `<search key="5"/>`.
    virtual std::shared_ptr<IQVObject> QVObject() = 0;
    /// The search form: the sections whose cells hold the criteria.
    virtual std::shared_ptr<IQVForm> Form() = 0;
    /// Told before the engine stores its configuration.
    virtual void NotifySaving(std::shared_ptr<IQVObject> engine) = 0;
    /// The search's engine, created and initialised on first use; raises Error when it cannot be.
    virtual std::shared_ptr<IQVSearchEngine> Engine() = 0;
};

/// A collection of the notebook, as a results list shows it and a save of results creates it.
class QVSEARCH_EXPORT IQVCollection : public virtual IQVUnknown {
public:
    /// Its section_set_key.
    virtual int32_t Key() const = 0;
    /// Its name.
    virtual QString Name() const = 0;
    /// The number of its live sections.
    virtual int32_t SectionCount() const = 0;
    /// The section at position, 1 to SectionCount().
    virtual std::shared_ptr<IQVSection> Section(int32_t position) = 0;  // 1-based
};

/// The host object that creates collections (saving search results).
class QVSEARCH_EXPORT IQVCollectionCreator : public virtual IQVUnknown {
public:
    /// Creates a collection of type named name under target (the object the user chose) and
    /// returns it with its sections; position, select and element are passed on as the caller
    /// gave them (the engine: 0, true, null), creationValue is
    /// IQVFramework::CollectionCreationValue(). The engine saves the hits under its first
    /// section.
    virtual std::shared_ptr<IQVCollection> CreateCollection(std::shared_ptr<IQVUnknown> target,
                                                            std::shared_ptr<IQVCollectionType> type,
                                                            const QString& name, int32_t position,
                                                            bool select,
                                                            const QVariant& creationValue,
                                                            const QVariant& element) = 0;
};

}  // namespace qvsearch
